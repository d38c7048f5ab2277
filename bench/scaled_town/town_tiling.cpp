/*
 * Builds a content folder in which one stage's town is repeated in a grid of copies. The map text
 * is split into settings and rows, the rows are tiled inside a single outer wall, and the joined
 * text goes through the game's own map expansion. The resulting scene then has its pedestrian
 * spawner divided among the copies and is written as JSON beside symlinks to the rest of the
 * content. Failures come back as false with a message in err.
 */
#include "bench/scaled_town/town_tiling.h"

#include "game/flow/stage_map.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace bench {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Picks the most nearly square grid of exactly scale copies, never taller than wide: up ends as
// the largest divisor whose square fits in scale. So 4 gives 2 by 2, 12 gives 4 across and 3 up,
// and a prime such as 7 gives a single row.
TownGrid GridFor(int scale) {
    if (scale <= 1) return {1, 1};
    if (scale == 2) return {2, 1};
    if (scale == 8) return {4, 2};
    int up = 1;
    for (int f = 1; f * f <= scale; ++f)
        if (scale % f == 0) up = f;
    return {scale / up, up};
}

namespace {
// True only for a closed rectangle of at least 3 by 3, so the inner width and height are at least
// 1 and can later be used as divisors. Each row's width is checked before its cells are indexed.
bool Walled(const std::vector<std::string>& rows) {
    if (rows.size() < 3) return false;
    const size_t w = rows[0].size();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != w || w < 3) return false;
        const bool edge = r == 0 || r + 1 == rows.size();
        for (size_t c = 0; c < w; ++c)
            if ((edge || c == 0 || c + 1 == w) && rows[r][c] != '#') return false;
    }
    return true;
}

// The map file's settings (every line before "map") and its rows.
bool SplitMap(const std::string& text, std::vector<std::string>& header, std::vector<std::string>& rows) {
    std::istringstream in(text);
    bool inMap = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inMap) {
            // Blank lines among the rows are dropped, but trailing spaces on a row stay and count
            // towards its width.
            if (line.find_first_not_of(" \t") != std::string::npos) rows.push_back(line);
        } else if (line == "map") {
            inMap = true;
        } else {
            header.push_back(line);
        }
    }
    return inMap && !rows.empty();
}

bool ReadText(const fs::path& p, std::string& text) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}
} // namespace

bool TileMapRows(const std::vector<std::string>& rows, TownGrid grid, std::vector<std::string>& out,
                 std::string& err) {
    if (!Walled(rows)) {
        err = "the map is not a rectangle inside an outer wall of '#'";
        return false;
    }
    // Only the inside of the wall is repeated, so neighbouring copies touch with no wall between
    // them. An inner width of 10 in 4 copies gives rows of 42 characters.
    const int h = static_cast<int>(rows.size()) - 2, w = static_cast<int>(rows[0].size()) - 2;
    // The division rounds down: 4 across gives column 1, 2 across gives column 0.
    const int homeAcross = (grid.across - 1) / 2, homeUp = grid.up - 1; // the bottom row, middle copy
    out.assign(1, std::string(static_cast<size_t>(w * grid.across + 2), '#'));
    for (int ty = 0; ty < grid.up; ++ty)
        for (int r = 0; r < h; ++r) {
            std::string line = "#";
            for (int tx = 0; tx < grid.across; ++tx) {
                std::string part = rows[static_cast<size_t>(r + 1)].substr(1, static_cast<size_t>(w));
                // 'T' and 'N' cells survive in the home copy alone, so the tiled map has as many
                // of them as the original; elsewhere they become '.'.
                if (tx != homeAcross || ty != homeUp)
                    for (char& c : part)
                        if (c == 'T' || c == 'N') c = '.';
                line += part;
            }
            out.push_back(line + "#");
        }
    out.push_back(out.front());
    return true;
}

namespace {
// One pedestrian spawner per copy of the map, each as the stage map sets it up, fed by the spawn zones of
// its own copy: the town keeps as many pedestrians per area, arriving at the same pace.
bool SpawnerPerCopy(Json& scene, TownGrid grid, int copyWidth, int copyHeight, std::string& err) {
    Json* peds = nullptr;
    for (Json& o : scene["objects"])
        if (o.value("name", "") == "Pedestrians") peds = &o;
    if (!peds || !peds->contains("components") || (*peds)["components"].empty()) {
        err = "the expanded stage has no pedestrian spawner";
        return false;
    }
    // This must be a copy, since the next line empties the list it is read from.
    const Json base = (*peds)["components"][0];
    (*peds)["components"] = Json::array();
    std::vector<Json> spawners(static_cast<size_t>(grid.across * grid.up), base);
    for (size_t i = 0; i < spawners.size(); ++i) {
        const std::string name = "Spawner" + std::to_string(i);
        spawners[i]["aiSpawnZone"] = Json::array();
        spawners[i]["parent"] = Json{{"ref", "Pedestrians/" + name}};
    }
    for (const Json& z : (*peds)["children"]) {
        const std::string n = z.value("name", "");
        int col = 0, row = 0;
        if (std::sscanf(n.c_str(), "Zone%d_%d", &col, &row) != 2) continue;
        // Zone numbers are taken as starting at 1. With copies 10 wide, column 10 falls in copy 0
        // and column 11 in copy 1; the min keeps larger numbers in the last copy.
        const int tx = std::min((col - 1) / copyWidth, grid.across - 1);
        const int ty = std::min((row - 1) / copyHeight, grid.up - 1);
        spawners[static_cast<size_t>(ty * grid.across + tx)]["aiSpawnZone"].push_back(
            Json{{"ref", "Pedestrians/" + n}});
    }
    // The new children are added only after the zone loop, which iterates over the same array. A
    // spawner left without zones gets a maxNum of 0.
    for (size_t i = 0; i < spawners.size(); ++i) {
        if (spawners[i]["aiSpawnZone"].empty()) spawners[i]["maxNum"] = 0;
        (*peds)["children"].push_back(
            {{"name", "Spawner" + std::to_string(i)}, {"components", Json::array({spawners[i]})}});
    }
    return true;
}
} // namespace

bool WriteScaledContent(const std::string& contentDir, const std::string& dir, int stage, int scale,
                        std::string& err) {
    // The symlinks below need absolute targets, because a relative one would be resolved from the
    // link's own folder.
    const fs::path content = fs::absolute(contentDir), out = dir;
    const std::string name = "Stage" + std::to_string(stage);
    std::string text, kit;
    if (!ReadText(content / "stages" / (name + ".map"), text) ||
        !ReadText(content / "stages/kit.json", kit)) {
        err = "cannot read " + (content / "stages" / (name + ".map")).string() + " or the kit beside it";
        return false;
    }
    std::vector<std::string> header, rows, tiled;
    if (!SplitMap(text, header, rows)) {
        err = name + ".map has no map";
        return false;
    }
    const TownGrid grid = GridFor(scale);
    if (!TileMapRows(rows, grid, tiled, err)) {
        err = name + ".map: " + err;
        return false;
    }
    std::string map;
    for (const std::string& l : header)
        map += l + "\n";
    map += "map\n";
    for (const std::string& l : tiled)
        map += l + "\n";
    game::StageMapResult r = game::ExpandStageMap(name, map, kit, name + " x" + std::to_string(scale), "kit");
    if (!r.ok) {
        err = r.error;
        return false;
    }
    Json scene = r.scene;
    // The sizes passed are those of one original copy without its wall, not of the tiled map.
    if (!SpawnerPerCopy(scene, grid, static_cast<int>(rows[0].size()) - 2, static_cast<int>(rows.size()) - 2,
                        err))
        return false;

    // Everything links to the game's content but the scenes folder, which gets the stage as a scene file
    // (scene files come before stage maps).
    std::error_code ec;
    // Whatever the output folder held is deleted first; links from an earlier run are removed
    // without touching their targets.
    fs::remove_all(out, ec);
    fs::create_directories(out / "scenes", ec);
    if (ec) {
        err = "cannot make " + out.string() + ": " + ec.message();
        return false;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(content, ec)) {
        const fs::path leaf = e.path().filename();
        if (leaf == "scenes") continue;
        fs::create_symlink(e.path(), out / leaf, ec);
        if (ec) break;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(content / "scenes", ec)) {
        fs::create_symlink(e.path(), out / "scenes" / e.path().filename(), ec);
        if (ec) break;
    }
    if (ec) {
        err = "cannot link the content into " + out.string() + ": " + ec.message();
        return false;
    }
    std::ofstream f(out / "scenes" / (name + ".json"), std::ios::binary);
    f << scene.dump(1) << "\n";
    if (!f) {
        err = "cannot write " + (out / "scenes" / (name + ".json")).string();
        return false;
    }
    return true;
}

} // namespace bench
