/*
 * Turns a text map of a town into the JSON scene the engine loads. AddStageMapSource registers a
 * scene source that reads the map and the shared kit and passes both texts to ExpandStageMap.
 * There Parse collects settings and map rows, the kit supplies materials and templates, and the
 * map cells become buildings, trees, spawn points, truck bays and pedestrian zones. Objects refer
 * to one another by paths of names, so object names and the paths that mention them have to be
 * changed together. The first error ends the work without a scene, while out-of-range numbers only
 * add warnings.
 */
#include "game/flow/stage_map.h"

#include "engine/core/json_text.h"
#include "game/flow/game_limits.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace game {

namespace {
using Json = engine::Json;

// World units along one side of a map cell, so a town 20 columns wide covers 80 units.
constexpr float kCell = 4.0f;
// The kit every stage map is dressed from, under the content folder.
const char* const kKitFile = "stages/kit.json";

// What a map gets for the settings it leaves out. The rows have no usable default: Parse refuses a
// map without them.
struct Settings {
    int goal = 20;
    std::vector<std::string> rivals = {"Ai", "Ai", "Ai"};
    std::vector<std::string> low = {"Item_Low_Donut"}, mid = {"Item_Mid_Cat"}, high = {"Item_High_Ring"};
    int pedestrians = 4;
    float pedestrianDelay = 3;
    float scan = 2.5f;
    std::vector<std::string> rows;
};

Json Vec(float x, float y, float z) {
    return Json::array({x, y, z});
}
// The path is the chain of object names from a root object down, such as "Pedestrians/Zone3_7".
Json Ref(const std::string& path) {
    return Json{{"ref", path}};
}
Json Template(const std::string& name) {
    return Json{{"template", name}};
}

// Text made only of blanks comes back empty. That case is tested first because a is npos there and
// substr would throw.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Reads settings line by line until "map"; everything after that is map rows, so the settings have
// to come first. Returns false with err set at the first bad line, and out may then be half
// filled. A setting given twice keeps the later value.
bool Parse(const std::string& text, const std::string& file, Settings& out, std::string& err,
           std::vector<std::string>& warnings) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    bool inMap = false;
    // n is captured by reference, so the message carries the number of the line being read. The
    // false it returns lets a bad setting end Parse in one statement.
    auto fail = [&](const std::string& why) {
        err = file + ":" + std::to_string(n) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        n++;
        // getline leaves the carriage return of Windows line ends in place. Trim would drop it
        // from a setting, but map rows are stored untrimmed, and there it would be an unknown
        // cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inMap) {
            // Blank lines do not count as rows, so an empty stretch of street has to be drawn with
            // at least one '.'.
            if (Trim(line).empty()) continue;
            // Kept with its leading spaces, because a character's index is its column. Trailing
            // spaces count towards the map's width too.
            out.rows.push_back(line);
            continue;
        }
        // Only a '#' in the very first column makes a comment line. An indented "# note" is read
        // as a setting named "#" and refused.
        std::string body = Trim(line.substr(0, line.find('#') == 0 ? 0 : line.size()));
        // Two spaces end the setting: "goal 30  easy" reads as "goal 30". The words of a setting
        // therefore have to stand one space apart, since "goal  30" leaves only "goal".
        if (size_t c = body.find("  "); c != std::string::npos)
            body = Trim(body.substr(0, c)); // trailing notes
        if (body.empty()) continue;
        std::istringstream words(body);
        std::string key;
        words >> key;
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        // The whole word has to be a finite number. stod alone would take "12x" as 12 and accept
        // "inf", and it throws on words it cannot read.
        auto number = [&](const std::string& s, double& v) {
            try {
                size_t used = 0;
                v = std::stod(s, &used);
                return used == s.size() && std::isfinite(v);
            } catch (...) {
                return false;
            }
        };
        // A number the game cannot play is brought to the nearer end of its range, with a warning.
        auto bound = [&](const char* what, double v, double lo, double hi) {
            if (v >= lo && v <= hi) return v;
            const double used = v < lo ? lo : hi;
            std::ostringstream w;
            w << file << ":" << n << ": " << what << ": " << v << " is outside " << lo << ".." << hi << "; "
              << used << " is used";
            warnings.push_back(w.str());
            return used;
        };
        double v = 0;
        if (key == "map")
            inMap = true;
        else if (key == "goal") {
            if (args.size() != 1 || !number(args[0], v) || v < 1)
                return fail("goal: expected a score of 1 or more");
            // Bounding comes before the cast, because a double too large for an int, such as 1e12,
            // has no defined conversion. A fraction is rounded down first: 20.7 counts as 20.
            out.goal = static_cast<int>(bound("goal", std::floor(v), 1, kMaxGoalScore));
        } else if (key == "rivals") {
            // Exactly three, because the scene is built with three rivals taken from this list by
            // index.
            if (args.size() != 3) return fail("rivals: expected three kinds");
            for (auto& a : args)
                if (a != "Ai" && a != "Ai_Money" && a != "Ai_Tank" && a != "Ai_Tank2")
                    return fail("rivals: \"" + a + "\" is not Ai, Ai_Money, Ai_Tank or Ai_Tank2");
            out.rivals = args;
        } else if (key == "low" || key == "mid" || key == "high") {
            // The kinds are passed on as written; only their presence is checked here.
            if (args.empty()) return fail(key + ": expected at least one item kind");
            (key == "low" ? out.low : key == "mid" ? out.mid : out.high) = args;
        } else if (key == "pedestrians") {
            double d = 0;
            // The number of arguments is tested first, which keeps args[0] and args[1] in range. A
            // count of 0 is accepted, a delay of 0 is not.
            if (args.size() != 2 || !number(args[0], v) || !number(args[1], d) || v < 0 || d <= 0)
                return fail("pedestrians: expected a count and a delay in seconds");
            out.pedestrians = static_cast<int>(bound("pedestrians", std::floor(v), 0, kMaxPedestrians));
            out.pedestrianDelay =
                static_cast<float>(bound("pedestrians: delay", d, kMinSpawnDelay, kMaxSpawnDelay));
        } else if (key == "scan") {
            if (args.size() != 1 || !number(args[0], v) || v <= 0) return fail("scan: expected seconds");
            out.scan = static_cast<float>(bound("scan", v, kMinFlightSeconds, kMaxFlightSeconds));
        } else {
            // Refusing unknown keys keeps a misspelt setting from quietly leaving the default in
            // force.
            return fail("unknown setting \"" + key + "\"");
        }
    }
    // Covers both a file without a "map" line and one with nothing but blanks after it.
    if (out.rows.empty()) {
        err = file + ": no map";
        return false;
    }
    return true;
}

// The materials the stage is dressed in, named in the kit: wall colours with their roofs, and the
// see-through looks of walls (one per wall colour, or one for all), roofs and tree crowns.
struct Look {
    // None of these lists may be empty when Building runs, as it takes its indices modulo their
    // sizes.
    std::vector<std::string> walls, roofs, wallGlass, roofGlass;
    std::string plinth, trunk, leaves, leavesGlass;
};

// Cells outside the map, including those past the end of a short row, count as open, so callers
// can ask about neighbours without checking bounds.
bool IsBuilding(const std::vector<std::string>& rows, int col, int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    const std::string& r = rows[static_cast<size_t>(row)];
    return col >= 0 && col < static_cast<int>(r.size()) && r[static_cast<size_t>(col)] == '#';
}

Json Asset(const std::string& name) {
    return Json{{"asset", name}};
}
Json Mesh(const std::string& mesh, const std::string& material) {
    return {{"type", "MeshRenderer"}, {"mesh", mesh}, {"material", Asset(material)}};
}
Json MeshRef(const std::string& path) {
    return Json{{"ref", path}, {"component", "MeshRenderer"}};
}

// One building cell: a plinth in the roof colour that always shows (what stays of the building once the
// player is past it: its footprint, plainly not pavement), walls that turn see-through while they hide the
// player and go away once the player is past them, and a roof cap and awning as its two logo pieces.
// A front building (street to its south, facing the camera) has its awning over the street.
Json Building(const std::string& stage, const std::string& id, float x, float z, int storeys, int colour,
              bool front, const Look& look) {
    // The height is 4 at 0 storeys and grows by 1.5 for each: 2 storeys give 7. The house's origin
    // lies at half its height, so a child's y is its height above ground minus h / 2. The plinth's
    // centre is then at 0.6 - 3.5 = -2.9.
    const float h = 4.0f + static_cast<float>(storeys) * 1.5f, plinth = 1.2f;
    // Has to spell the path under which ExpandStageMap places this house, or the references in
    // FrontTransparents lead nowhere.
    const std::string self = stage + "/Houses/House" + id;
    // The modulo lets a colour number outrun its list: with 3 wall colours, colour 4 uses entry 1,
    // and a single glass entry serves every colour.
    const std::string& wall = look.walls[static_cast<size_t>(colour) % look.walls.size()];
    const std::string& roof = look.roofs[static_cast<size_t>(colour) % look.roofs.size()];
    const std::string& wallGlass = look.wallGlass[static_cast<size_t>(colour) % look.wallGlass.size()];
    const std::string& roofGlass = look.roofGlass[static_cast<size_t>(colour) % look.roofGlass.size()];
    const float w = kCell * 0.96f;
    // The walls start on top of the plinth: with h = 7 they are 5.8 high, centred 0.6 above the
    // origin, and span 1.2 to 7 above ground. A front awning is 0.9 deep with its centre 0.45
    // beyond the wall face, so its back edge touches the wall; on other houses the same piece is a
    // block on the roof.
    Json children =
        Json::array({{{"name", "Plinth"},
                      {"position", Vec(0, plinth / 2 - h / 2, 0)},
                      {"scale", Vec(w + 0.1f, plinth, w + 0.1f)},
                      {"components", Json::array({Mesh("cube", roof)})}},
                     // The plinth's top in the wall colour inside a rim of the roof colour: under the walls
                     // while they stand, the building's footprint once they are gone.
                     {{"name", "PlinthTop"},
                      {"position", Vec(0, plinth + 0.03f - h / 2, 0)},
                      {"scale", Vec(w - 0.5f, 0.06f, w - 0.5f)},
                      {"components", Json::array({Mesh("cube", wall)})}},
                     {{"name", "Walls"},
                      {"position", Vec(0, plinth / 2, 0)},
                      {"scale", Vec(w, h - plinth, w)},
                      {"components", Json::array({Mesh("roundedBox", wall)})}},
                     {{"name", "Roof"},
                      {"position", Vec(0, h / 2 + 0.15f, 0)},
                      {"scale", Vec(w + 0.2f, 0.3f, w + 0.2f)},
                      {"components", Json::array({Mesh("cube", roof)})}},
                     {{"name", "Awning"},
                      {"position", front ? Vec(0, 2.6f - h / 2, -w / 2 - 0.45f) : Vec(0, h / 2 + 0.6f, 0)},
                      {"scale", front ? Vec(w * 0.8f, 0.2f, 0.9f) : Vec(w * 0.4f, 0.9f, w * 0.4f)},
                      {"components", Json::array({Mesh("cube", roof)})}}});
    // The originals repeat the materials given to the meshes above. Roof and awning share one
    // pair, so both have to be dressed in the roof material.
    Json see = {{"type", "FrontTransparents"},
                {"aboutShops", Json::array({MeshRef(self + "/Walls")})},
                {"buildingLogo", Json::array({MeshRef(self + "/Roof"), MeshRef(self + "/Awning")})},
                {"shopOriginal", Asset(wall)},
                {"shopTransparent", Asset(wallGlass)},
                {"logoOriginal", Asset(roof)},
                {"logoTransparent", Asset(roofGlass)}};
    // The collider fills the whole 4-unit cell although the walls are only 3.84 wide, so no gap
    // opens between neighbouring houses.
    return {{"name", "House" + id},
            {"layer", "Building"},
            {"position", Vec(x, h / 2, z)},
            {"components", Json::array({{{"type", "BoxCollider"}, {"size", Vec(kCell, h, kCell)}},
                                        {{"type", "NavMeshObstacle"}},
                                        see})},
            {"children", children}};
}

// A street tree: a trunk to walk round and a crown that turns see-through while it hides the player.
// The crown is a trigger: the view ray finds it, while the navigation mesh and the bodies ignore it.
Json Tree(const std::string& stage, const std::string& id, float x, float z, const Look& look) {
    // Has to match the Props, Tree and Crown names in the finished scene, as the crown's script
    // finds its leaves through it.
    const std::string crown = stage + "/Props/Tree" + id + "/Crown";
    // The leaves are a child with a scale of their own, which keeps that scale off the crown's
    // sphere collider. Its radius of 1.3 is half the leaves' width scale of 2.6.
    return {
        {"name", "Tree" + id},
        {"position", Vec(x, 0, z)},
        {"components",
         Json::array({{{"type", "BoxCollider"}, {"center", Vec(0, 1.1f, 0)}, {"size", Vec(0.8f, 2.2f, 0.8f)}},
                      {{"type", "NavMeshObstacle"}}})},
        {"children",
         Json::array(
             {{{"name", "Trunk"},
               {"position", Vec(0, 1.2f, 0)},
               {"scale", Vec(0.45f, 2.4f, 0.45f)},
               {"components", Json::array({Mesh("cylinder", look.trunk)})}},
              {{"name", "Crown"},
               {"position", Vec(0, 3.6f, 0)},
               {"components",
                Json::array({{{"type", "SphereCollider"}, {"radius", 1.3f}, {"isTrigger", true}},
                             {{"type", "ObstacleScript"},
                              {"mesh", MeshRef(crown + "/Leaves")},
                              {"transparent", Asset(look.leavesGlass)}}})},
               {"children", Json::array({{{"name", "Leaves"},
                                          {"scale", Vec(2.6f, 2.4f, 2.6f)},
                                          {"components", Json::array({Mesh("sphere", look.leaves)})}}})}}})}};
}
} // namespace

// Works on the texts alone, without reading files or touching a world; file and kitFile serve only
// to name the source in messages. The scene and r.ok are set in the last step, so an early return
// hands back an error along with the warnings gathered so far.
StageMapResult ExpandStageMap(const std::string& name, const std::string& text, const std::string& kitText,
                              const std::string& file, const std::string& kitFile) {
    StageMapResult r;
    Settings s;
    if (!Parse(text, file, s, r.error, r.warnings)) return r;
    Json kit;
    std::string kitErr;
    // kitErr can be empty here: the text may be valid JSON but, say, an array.
    if (!engine::ParseJsonText(kitText, kit, kitErr) || !kit.is_object()) {
        r.error = kitFile + ": " + (kitErr.empty() ? "not a JSON object" : kitErr);
        return r;
    }
    // Gives an empty string when the key is absent or its value is not a string, and callers test
    // for that. contains has to come first, because indexing a const nlohmann object with a
    // missing key is undefined.
    auto kitName = [&](const char* key, const std::string& sub = "") -> std::string {
        const Json* v = &kit;
        if (!v->contains(key)) return {};
        v = &(*v)[key];
        if (!sub.empty()) {
            if (!v->is_object() || !v->contains(sub)) return {};
            v = &(*v)[sub];
        }
        return v->is_string() ? v->get<std::string>() : std::string{};
    };

    Look look;
    {
        // Entries that are not strings are skipped, and an absent key leaves the list empty for
        // the check below to report.
        auto names = [&](const char* key, std::vector<std::string>& out) {
            if (kit.contains(key) && kit[key].is_array())
                for (auto& v : kit[key])
                    if (v.is_string()) out.push_back(v.get<std::string>());
        };
        names("walls", look.walls);
        names("roofs", look.roofs);
        // Each glass key takes either a list or a single name; the form the kit does not use adds
        // nothing.
        for (auto [key, list] : {std::pair{"wallGlass", &look.wallGlass}, {"roofGlass", &look.roofGlass}}) {
            names(key, *list);
            if (std::string one = kitName(key); !one.empty()) list->push_back(one);
        }
        look.plinth = kitName("plinth");
        look.trunk = kitName("trunk");
        look.leaves = kitName("leaves");
        look.leavesGlass = kitName("leavesGlass");
        // Only the first gap found is reported. Equal numbers of walls and roofs make one index
        // pick a wall colour and its own roof in Building.
        std::string missing;
        if (look.walls.empty() || look.roofs.size() != look.walls.size())
            missing = "\"walls\" and \"roofs\" (as many roofs as walls)";
        for (auto [key, absent] : {std::pair{"plinth", look.plinth.empty()},
                                   {"wallGlass", look.wallGlass.empty()},
                                   {"roofGlass", look.roofGlass.empty()},
                                   {"trunk", look.trunk.empty()},
                                   {"leaves", look.leaves.empty()},
                                   {"leavesGlass", look.leavesGlass.empty()}})
            if (absent && missing.empty()) missing = std::string("\"") + key + "\"";
        if (!missing.empty()) {
            r.error = kitFile + " names no material for " + missing;
            return r;
        }
    }

    const int height = static_cast<int>(s.rows.size());
    int width = 0;
    for (auto& row : s.rows)
        width = std::max(width, static_cast<int>(row.size()));
    // Centres the map on the origin with row 0 in the north, at the largest z. In a map 20 wide
    // and 16 high, column 0 of row 0 lies at x = -38, z = 30, and the last row at z = -30.
    auto cellPos = [&](int col, int row) {
        return std::pair<float, float>{(col - (width - 1) / 2.0f) * kCell,
                                       ((height - 1) / 2.0f - row) * kCell};
    };

    Json buildings = Json::array(), spots = Json::array(), bays = Json::array(), zones = Json::array(),
         props = Json::array();
    // Stays null until an 'N' cell is met, which is how the check after the loops knows that none
    // was drawn.
    Json noMoney;
    int money = 0, lows = 0, mids = 0, highs = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < static_cast<int>(s.rows[static_cast<size_t>(row)].size()); ++col) {
            char c = s.rows[static_cast<size_t>(row)][static_cast<size_t>(col)];
            auto [x, z] = cellPos(col, row);
            // Column and row together are unique to the cell, which keeps the paths built from
            // object names unambiguous.
            std::string id = std::to_string(col) + "_" + std::to_string(row);
            switch (c) {
            case '#': {
                const bool front = row + 1 >= height || !IsBuilding(s.rows, col, row + 1);
                // Height and colour follow from the cell's place, not from chance, so the same map
                // gives the same town each time. Column 2, row 3 gives (14 + 39) % 4 = 1 storey
                // and so a height of 5.5.
                buildings.push_back(
                    Building(name, id, x, z, (col * 7 + row * 13) % 4, (col * 3 + row * 5) % 5, front, look));
                break;
            }
            case '$':
            case 'l':
            case 'm':
            case 'h': {
                // Stage::Awake gathers the spawn points by these four tags, so the spelling has to
                // agree with it.
                const char* tag = c == '$'   ? "Money"
                                  : c == 'l' ? "LowItem"
                                  : c == 'm' ? "MidItem"
                                             : "HighItem";
                (c == '$' ? money : c == 'l' ? lows : c == 'm' ? mids : highs)++;
                spots.push_back({{"name", std::string(tag) + id},
                                 {"tag", tag},
                                 {"position", Vec(x, 0.5f, z)},
                                 {"components", Json::array({{{"type", "SpawnObject"}}})}});
                break;
            }
            case 'T':
                // Only the position is kept for now; the trucks are built once the number of bays
                // has been checked.
                bays.push_back(Vec(x, 0, z));
                break;
            case 'N':
                // With several 'N' cells the last one read is kept.
                noMoney = {{"name", "NoMoney"}, {"tag", "NoMoney"}, {"position", Vec(x, 0, z)}};
                break;
            case 'w':
                zones.push_back({{"name", "Zone" + id}, {"position", Vec(x, 0, z)}});
                break;
            case 'o':
                props.push_back(Tree(name, id, x, z, look));
                break;
            case '.':
            case ' ':
                break;
            default:
                // Row and column are counted from 1 inside the map, with its blank lines left out,
                // so the row is not the line number in the file.
                r.error = file + ": map row " + std::to_string(row + 1) + " column " +
                          std::to_string(col + 1) + ": unknown cell '" + std::string(1, c) + "'";
                return r;
            }
        }
    }
    // Pavement along the buildings: every open cell beside one.
    Json pavement = Json::array();
    // Only the four direct neighbours count, so a cell that touches a house just at a corner gets
    // no slab. Truck bays stay bare.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < static_cast<int>(s.rows[static_cast<size_t>(row)].size()); ++col) {
            if (IsBuilding(s.rows, col, row) ||
                s.rows[static_cast<size_t>(row)][static_cast<size_t>(col)] == 'T')
                continue;
            if (!IsBuilding(s.rows, col - 1, row) && !IsBuilding(s.rows, col + 1, row) &&
                !IsBuilding(s.rows, col, row - 1) && !IsBuilding(s.rows, col, row + 1))
                continue;
            auto [x, z] = cellPos(col, row);
            // Positions are local to Ground, whose centre is at y = -0.5. A local 0.52 puts the
            // slab's centre at 0.02 and its underside level with the ground's top at 0.
            pavement.push_back({{"name", "Pave" + std::to_string(col) + "_" + std::to_string(row)},
                                {"position", Vec(x, 0.5f + 0.02f, z)},
                                {"scale", Vec(kCell, 0.04f, kCell)},
                                {"components", Json::array({Mesh("cube", look.plinth)})}});
        }
    // Keeps the first error and passes ok through, so that checks can stand inside a condition.
    auto need = [&](bool ok, const std::string& what) {
        if (!ok && r.error.empty()) r.error = file + ": " + what;
        return ok;
    };
    if (!need(bays.size() == 4,
              "the map needs exactly four truck bays 'T' (it has " + std::to_string(bays.size()) + ")") ||
        !need(!noMoney.is_null(), "the map needs a 'N' cell (where rivals go when no money is near)") ||
        !need(money > 0 && lows > 0 && mids > 0 && highs > 0,
              "the map needs money '$' and shelves 'l', 'm' and 'h'"))
        return r;
    // Element 2 is z. The last row lies at z = -(height - 1) * 2: with 15 rows that is -28 and
    // fails, with 16 it is -30 and passes, so a map needs at least 16 rows.
    for (auto& b : bays)
        if (!need(b[2].get<float>() < -28.0f,
                  "truck bays must lie in the south, below z = -28 (make the map taller)"))
            return r;

    const std::string truck = kitName("truck");
    if (!need(!truck.empty(), kitFile + " names no \"truck\" template")) return r;
    std::vector<std::string> rivalTemplates;
    // All four templates are required even when the map uses fewer kinds, because all of them go
    // into randomPrefAIs. Their order counts: DeleteAndResetAIs picks from that list by index, so
    // index 1 means Ai_Money.
    for (const char* k : {"Ai", "Ai_Money", "Ai_Tank", "Ai_Tank2"}) {
        std::string t = kitName("rivals", k);
        if (!need(!t.empty(), kitFile + " names no rival template for " + k)) return r;
        rivalTemplates.push_back(t);
    }
    auto rivalTemplate = [&](const std::string& kind) {
        // Has to keep the same order as the loop that filled rivalTemplates, since the position
        // found here is used as the index there.
        const char* kinds[] = {"Ai", "Ai_Money", "Ai_Tank", "Ai_Tank2"};
        for (int i = 0; i < 4; ++i)
            if (kind == kinds[i]) return rivalTemplates[static_cast<size_t>(i)];
        return rivalTemplates[0];
    };

    Json trucks = Json::array(), truckRefs = Json::array();
    // Bays were collected in reading order, so Truck0 is the northernmost one, and the westernmost
    // within its row.
    for (size_t i = 0; i < bays.size(); ++i) {
        std::string n = "Truck" + std::to_string(i);
        // Trucks stand with their tail to the south wall: the docking bay opens towards the town.
        trucks.push_back(
            {{"template", truck}, {"name", n}, {"position", bays[i]}, {"rotation", Vec(0, 180, 0)}});
        truckRefs.push_back(Json{{"ref", name + "/Trucks/" + n}, {"component", "TruckScript"}});
    }
    Json rivals = Json::array(), aiRefs = Json::array();
    for (size_t i = 0; i < 3; ++i) {
        std::string n = "Rival" + std::to_string(i);
        rivals.push_back({{"template", rivalTemplate(s.rivals[i])}, {"name", n}});
        // No stage name stands in front of this path, because Rivals is a root object and not a
        // child of the stage.
        aiRefs.push_back(Json{{"ref", "Rivals/" + n}, {"component", "CharacterStats"}});
    }
    Json randomAis = Json::array();
    for (auto& t : rivalTemplates)
        randomAis.push_back(Template(t));

    // The intro flight starts high over the middle of the town, so that the whole map shows at once on a
    // portrait screen, and comes down over the streets to the trucks, ending close to the follow view.
    const float south = -(height / 2.0f) * kCell;
    // Far enough for the whole width (and the height) of the town to fit a portrait view of 55 degrees.
    const float overview = std::max(static_cast<float>(width) * kCell * 1.75f, height * kCell * 0.95f);
    Json camPath = Json::array(), lookPath = Json::array();
    // For a town 20 wide and 16 high, overview is 140 and south is -32. The camera then passes (0,
    // 140, -25.2), (0, 70, -30) and (0, 30, -38) while looking at z = 0, -16 and -20 on the
    // ground.
    const float camPoints[][3] = {
        {0, overview, -overview * 0.18f}, {0, overview * 0.5f, south * 0.5f - 14}, {0, 30, south - 6}};
    const float lookPoints[][3] = {{0, 0, 0}, {0, 0, south * 0.5f}, {0, 0, south + 12}};
    Json markers = Json::array();
    // Camera point i belongs with look point i; filling both lists in one pass keeps them equally
    // long.
    for (int i = 0; i < 3; ++i) {
        markers.push_back({{"name", "Cam" + std::to_string(i)},
                           {"position", Vec(camPoints[i][0], camPoints[i][1], camPoints[i][2])}});
        markers.push_back({{"name", "Look" + std::to_string(i)},
                           {"position", Vec(lookPoints[i][0], lookPoints[i][1], lookPoints[i][2])}});
        camPath.push_back(Ref(name + "/Intro/Cam" + std::to_string(i)));
        lookPath.push_back(Ref(name + "/Intro/Look" + std::to_string(i)));
    }

    // The keys have to match the names registered in Stage::Reflect. toPlayerTime is not among
    // them, so a map has no say in it.
    Json stage = {{"type", "Stage"},      {"goalScore", s.goal},       {"Ais", aiRefs},
                  {"trucks", truckRefs},  {"startCamPos", camPath},    {"startCamLook", lookPath},
                  {"scanTime", s.scan},   {"lowValues", s.low},        {"MidValues", s.mid},
                  {"HighValues", s.high}, {"randomPrefAIs", randomAis}};
    // "Stage12" gives 12. stoi throws when no number follows, as in "StageTest"; the catch then
    // leaves StageNum out and the expansion goes on.
    if (name.rfind("Stage", 0) == 0) {
        try {
            stage["StageNum"] = std::stoi(name.substr(5));
        } catch (...) {
        }
    }
    // Without a 'w' cell the count is forced to 0, as the pedestrians would have no zone to appear
    // in.
    Json spawner = {{"type", "SpawnRoamingAI"},
                    {"maxNum", zones.empty() ? 0 : s.pedestrians},
                    {"delay", s.pedestrianDelay},
                    {"aiSpawnZone", Json::array()}};
    // The name is read back from the zone itself, so the reference cannot drift from the object it
    // points to.
    for (auto& z : zones)
        spawner["aiSpawnZone"].push_back(Ref("Pedestrians/" + z["name"].get<std::string>()));
    spawner["parent"] = Ref("Pedestrians");

    // The navigation mesh's build settings (NavMeshSurface fields) come from the kit, shared by every stage.
    Json surface = {{"type", "NavMeshSurface"}};
    // The kit's own "type" is skipped so that it cannot turn this into another component. A kit
    // without the key gets the defaults with no warning.
    if (kit.contains("navMeshSurface")) {
        if (kit["navMeshSurface"].is_object()) {
            for (auto& [key, value] : kit["navMeshSurface"].items())
                if (key != "type") surface[key] = value;
        } else {
            r.warnings.push_back(kitFile + ": \"navMeshSurface\" is not an object of NavMeshSurface fields; "
                                           "the defaults are used");
        }
    }

    // Houses, Props, Trucks and Intro hang under the stage object, so paths to them begin with the
    // stage's name; Rivals and Pedestrians are roots, and paths to them do not. The ground reaches
    // 4 units past the map on each side: 20 columns give 80 + 8 = 88.
    Json objects = Json::array();
    objects.push_back(
        {{"name", name},
         {"tag", "Stage"},
         {"components", Json::array({stage, surface})},
         {"children",
          Json::array(
              {{{"name", "Ground"},
                {"layer", "Ground"},
                {"position", Vec(0, -0.5f, 0)},
                {"components", Json::array({{{"type", "BoxCollider"},
                                             {"size", Vec(width * kCell + 8, 1, height * kCell + 8)}}})},
                {"children", Json::array({{{"name", "Pavement"}, {"children", pavement}},
                                          {{"name", "Asphalt"},
                                           {"scale", Vec(width * kCell + 8, 1, height * kCell + 8)},
                                           {"components", Json::array({{{"type", "MeshRenderer"},
                                                                        {"mesh", "cube"},
                                                                        {"color", "#4A4E5A"}}})}}})}},
               {{"name", "Houses"}, {"children", buildings}},
               {{"name", "Props"}, {"children", props}},
               // Under the stage, so that the walkable ground is cut round the trucks' bodies.
               {{"name", "Trucks"}, {"children", trucks}},
               {{"name", "Intro"}, {"children", markers}}})}});
    objects.push_back(
        {{"name", "Sun"}, {"rotation", Vec(50, -30, 0)}, {"components", Json::array({{{"type", "Light"}}})}});
    objects.push_back({{"name", "Spots"}, {"children", spots}});
    objects.push_back({{"name", "Rivals"}, {"children", rivals}});
    objects.push_back(noMoney);
    objects.push_back({{"name", "itemspot"}, {"tag", "itemspot"}});
    objects.push_back({{"name", "unuseableRagdolls"}, {"tag", "unuseableRagdolls"}});
    objects.push_back({{"name", "Pedestrians"}, {"components", Json::array({spawner})}, {"children", zones}});

    r.scene = {{"name", name}, {"objects", std::move(objects)}};
    r.ok = true;
    return r;
}

// The source keeps a plain pointer to the world, so it must not run after that world is gone.
// Returning false with err untouched passes the name on to others; false with err set reports a
// failure.
void AddStageMapSource(engine::World& world) {
    engine::World* w = &world;
    world.AddSceneSource(
        [w](const std::string& name, engine::Json& scene, std::string& file, std::string& err) {
            std::string text, kit, why;
            std::string rel = "stages/" + name + ".map";
            if (!w->ReadContentFile(rel, text, why)) return false; // not a stage map: somebody else's
            // The map has been found by now, so an unreadable kit is this stage's error and not a
            // reason to pass the name on.
            if (!w->ReadContentFile(kKitFile, kit, why)) {
                err = why;
                return false;
            }
            auto where = [w](const std::string& f) {
                return w->contentDir().empty() ? f : w->contentDir() + "/" + f;
            };
            // Set before the expansion, so the caller has the path even when the map turns out to
            // be wrong.
            file = where(rel);
            StageMapResult r = ExpandStageMap(name, text, kit, file, where(kKitFile));
            // Logged before the ok test, so the warnings show even when an error follows.
            for (const std::string& warning : r.warnings)
                w->log().Error(warning);
            if (!r.ok) {
                err = r.error;
                return false;
            }
            scene = std::move(r.scene);
            return true;
        });
}

} // namespace game
