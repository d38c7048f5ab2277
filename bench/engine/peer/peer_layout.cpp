/*
 * Turns the layout's JSON text into a Layout, checking each section as it goes, and computes
 * points on the characters' rectangular walk. LoadLayout reads the file whole and hands the text
 * to ParseLayout, adding the path to the message if that fails. Parsing stops at the first problem
 * and leaves its description in err. The checks matter later, because the stage indexes boxes,
 * angles and tables on the strength of them without testing again.
 */
#include "bench/engine/peer/peer_layout.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace peer {

namespace {
using Json = nlohmann::json;

// Reads an array of n numbers; false when v is anything else.
template <size_t N>
bool Numbers(const Json& v, float (&out)[N]) {
    if (!v.is_array() || v.size() != N) return false;
    for (size_t i = 0; i < N; ++i) {
        // The type is tested before the conversion because get throws on a value that is not a
        // number.
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
        // JSON has no infinity, but a number such as 1e39 fits a double and not a float, and ends
        // up infinite here.
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

bool Array(const Json& j, const char* key, const Json*& out, std::string& err) {
    auto it = j.find(key);
    // Empty arrays are refused because the stage steps through the ray and sphere tables modulo
    // their size, which would divide by zero.
    if (it == j.end() || !it->is_array() || it->empty()) {
        err = std::string("\"") + key + "\" must be a non-empty array";
        return false;
    }
    // Points into j rather than copying, so the result is valid only as long as the parsed
    // document lives.
    out = &*it;
    return true;
}

bool Points3(const Json& j, const char* key, std::vector<engine::Vector3>& out, std::string& err) {
    const Json* a;
    if (!Array(j, key, a, err)) return false;
    for (size_t i = 0; i < a->size(); ++i) {
        float v[3];
        if (!Numbers((*a)[i], v)) {
            err = std::string(key) + "[" + std::to_string(i) + "]: expected [x, y, z]";
            return false;
        }
        out.push_back({v[0], v[1], v[2]});
    }
    return true;
}

bool Points2(const Json& j, const char* key, std::vector<engine::Vector2>& out, std::string& err) {
    const Json* a;
    if (!Array(j, key, a, err)) return false;
    for (size_t i = 0; i < a->size(); ++i) {
        float v[2];
        if (!Numbers((*a)[i], v)) {
            err = std::string(key) + "[" + std::to_string(i) + "]: expected [x, z]";
            return false;
        }
        out.push_back({v[0], v[1]});
    }
    return true;
}
} // namespace

bool LoadLayout(const std::string& path, Layout& out, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = "cannot open " + path;
        return false;
    }
    std::stringstream text;
    // An empty file gives an empty string, which the parser then rejects as not being a JSON
    // object.
    text << in.rdbuf();
    if (!ParseLayout(text.str(), out, err)) {
        err = path + ": " + err;
        return false;
    }
    return true;
}

bool ParseLayout(const std::string& text, Layout& out, std::string& err) {
    // Clears whatever the caller had. Sections are filled in as they pass, so after a failure out
    // may hold part of a layout and should not be used.
    out = Layout{};
    // With exceptions turned off, malformed text yields a discarded value, which also fails the
    // object test below.
    const Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) {
        err = "not a JSON object";
        return false;
    }
    if (!Points3(j, "buildings", out.buildings, err) || !Points3(j, "triggers", out.triggers, err) ||
        !Points2(j, "ray_table_xz", out.rays, err) || !Points2(j, "sphere_table_xz", out.spheres, err))
        return false;

    const Json* a;
    if (!Array(j, "boxes", a, err)) return false;
    // Later code finds a box by pile number times 20, so a partial pile is refused: 40 boxes pass,
    // 45 do not.
    if (a->size() % kBoxesPerPile != 0) {
        err = "boxes: expected piles of " + std::to_string(kBoxesPerPile);
        return false;
    }
    for (size_t i = 0; i < a->size(); ++i) {
        float v[4];
        if (!Numbers((*a)[i], v)) {
            err = "boxes[" + std::to_string(i) + "]: expected [x, y, z, yaw]";
            return false;
        }
        out.boxes.push_back({{v[0], v[1], v[2]}, v[3]});
    }

    if (!Array(j, "characters", a, err)) return false;
    for (size_t i = 0; i < a->size(); ++i) {
        const Json& c = (*a)[i];
        float center[2];
        // The order counts: each key is known to exist before it is read, since indexing a const
        // object with a missing key is not allowed.
        if (!c.is_object() || !c.contains("center") || !Numbers(c["center"], center) || !c.contains("s0") ||
            !c["s0"].is_number() || !std::isfinite(c["s0"].get<float>())) {
            err = "characters[" + std::to_string(i) + "]: expected {\"center\": [x, z], \"s0\": s}";
            return false;
        }
        out.characters.push_back({{center[0], center[1]}, c["s0"].get<float>()});
    }

    // Needs the boxes already loaded. With 100 boxes there are 5 piles, so events may name piles 0
    // to 4.
    const int piles = static_cast<int>(out.boxes.size()) / kBoxesPerPile;
    if (!Array(j, "impulse_events", a, err)) return false;
    for (size_t i = 0; i < a->size(); ++i) {
        const Json& e = (*a)[i];
        const std::string where = "impulse_events[" + std::to_string(i) + "]: ";
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer() ||
            !e.contains("pile") || !e["pile"].is_number_integer() || !e.contains("angles") ||
            !e["angles"].is_array()) {
            err = where + "expected {\"frame\": f, \"pile\": p, \"angles\": [...]}";
            return false;
        }
        ImpulseEvent ev;
        ev.frame = e["frame"].get<int>();
        ev.pile = e["pile"].get<int>();
        if (ev.pile < 0 || ev.pile >= piles) {
            err = where + "pile " + std::to_string(ev.pile) + " does not exist";
            return false;
        }
        for (const Json& angle : e["angles"]) {
            if (!angle.is_number() || !std::isfinite(angle.get<float>())) {
                err = where + "angles must be finite numbers";
                return false;
            }
            ev.angles.push_back(angle.get<float>());
        }
        // The kick reads one angle for each box of the pile, so the count must match exactly.
        if (ev.angles.size() != static_cast<size_t>(kBoxesPerPile)) {
            err = where + "expected " + std::to_string(kBoxesPerPile) + " angles";
            return false;
        }
        out.impulses.push_back(std::move(ev));
    }
    return true;
}

// Walks the sides in turn, 12, 8, 12 and 8 long, subtracting each one passed. For s = 25 the first
// two sides leave 5, which gives (cx + 1, cz + 4) on the third. The centre's y component holds the
// world z.
engine::Vector3 PathPoint(const Character& c, float s) {
    const float cx = c.center.x, cz = c.center.y;
    s = std::fmod(s, kPathLength);
    // fmod keeps the sign of its input, so a distance behind the start is brought into range here:
    // -3 becomes 37, a point on the last side.
    if (s < 0) s += kPathLength;
    if (s < 12) return {cx - 6 + s, kCharY, cz - 4};
    s -= 12;
    if (s < 8) return {cx + 6, kCharY, cz - 4 + s};
    s -= 8;
    if (s < 12) return {cx + 6 - s, kCharY, cz + 4};
    s -= 12;
    return {cx - 6, kCharY, cz + 4 - s};
}

} // namespace peer
