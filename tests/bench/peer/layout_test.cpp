// The peer workload's layout reader and character path: the numbers must come out as the peer engine's
// run uses them, and a broken layout file must be refused with a message rather than crash the run.
#include "bench/engine/peer/peer_layout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The smallest layout the reader accepts: one building, trigger, character, table point and event, and one
// pile of boxes.
json MinimalLayout() {
    json boxes = json::array();
    for (int k = 0; k < peer::kBoxesPerPile; ++k)
        boxes.push_back({k * 0.1, 1.0, -2.0, 0.5});
    json angles = json::array();
    for (int k = 0; k < peer::kBoxesPerPile; ++k)
        angles.push_back(k * 0.25);
    return {{"buildings", {{-21, 3, -16}}},
            {"boxes", boxes},
            {"triggers", {{1.5, 0.5, 2.5}}},
            {"characters", {{{"center", {-7, -8}}, {"s0", 10}}}},
            {"ray_table_xz", {{3.0, -4.0}}},
            {"sphere_table_xz", {{-5.0, 6.0}}},
            {"impulse_events", {{{"frame", 60}, {"pile", 0}, {"angles", angles}}}}};
}

TEST(PeerLayout, ReadsEveryTable) {
    peer::Layout l;
    std::string err;
    ASSERT_TRUE(peer::ParseLayout(MinimalLayout().dump(), l, err)) << err;
    ASSERT_EQ(l.boxes.size(), static_cast<size_t>(peer::kBoxesPerPile));
    EXPECT_FLOAT_EQ(l.boxes[3].position.x, 0.3f);
    EXPECT_FLOAT_EQ(l.boxes[3].position.z, -2.0f);
    EXPECT_FLOAT_EQ(l.boxes[3].yaw, 0.5f);
    ASSERT_EQ(l.characters.size(), 1u);
    EXPECT_FLOAT_EQ(l.characters[0].center.y, -8.0f); // the rectangle's z
    EXPECT_FLOAT_EQ(l.characters[0].s0, 10.0f);
    EXPECT_FLOAT_EQ(l.rays[0].y, -4.0f);
    EXPECT_FLOAT_EQ(l.spheres[0].x, -5.0f);
    EXPECT_FLOAT_EQ(l.triggers[0].z, 2.5f);
    ASSERT_EQ(l.impulses.size(), 1u);
    EXPECT_FLOAT_EQ(l.impulses[0].angles[19], 19 * 0.25f);
}

TEST(PeerLayout, RefusesBrokenFiles) {
    struct Case {
        const char* what;
        void (*breakIt)(json&);
        const char* message; // part of the error
    };
    const Case cases[] = {
        {"missing table", [](json& j) { j.erase("ray_table_xz"); }, "ray_table_xz"},
        {"empty table", [](json& j) { j["triggers"] = json::array(); }, "triggers"},
        {"short point",
         [](json& j) {
             j["buildings"][0] = {1, 2};
         },
         "buildings[0]"},
        {"text for a number", [](json& j) { j["sphere_table_xz"][0][1] = "6"; }, "sphere_table_xz[0]"},
        {"number too large for a float", [](json& j) { j["boxes"][2][0] = 1e300; }, "boxes[2]"},
        {"partial pile", [](json& j) { j["boxes"].erase(0); }, "piles"},
        {"pile that does not exist", [](json& j) { j["impulse_events"][0]["pile"] = 1; }, "pile 1"},
        {"negative pile", [](json& j) { j["impulse_events"][0]["pile"] = -1; }, "pile -1"},
        {"too few angles", [](json& j) { j["impulse_events"][0]["angles"].erase(0); }, "angles"},
        {"character without a start", [](json& j) { j["characters"][0].erase("s0"); }, "characters[0]"},
    };
    for (const Case& c : cases) {
        json j = MinimalLayout();
        c.breakIt(j);
        peer::Layout l;
        std::string err;
        EXPECT_FALSE(peer::ParseLayout(j.dump(), l, err)) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
    peer::Layout l;
    std::string err;
    EXPECT_FALSE(peer::ParseLayout("{\"boxes\": [", l, err));
    EXPECT_FALSE(peer::LoadLayout("/nonexistent/layout.json", l, err));
    EXPECT_NE(err.find("/nonexistent/layout.json"), std::string::npos);
}

// The loop runs +x for 12, +z for 8, -x for 12 and -z for 8 from the corner (cx - 6, cz - 4), and wraps
// both ways.
TEST(PeerLayout, PathRunsRoundTheRectangle) {
    const peer::Character c{{-7, -8}, 0};
    struct Case {
        float s;
        float x, z;
    };
    const Case cases[] = {
        {0, -13, -12}, {5, -8, -12},  {12, -1, -12},  {16, -1, -8},  {20, -1, -4},  {26, -7, -4},
        {32, -13, -4}, {36, -13, -8}, {40, -13, -12}, {45, -8, -12}, {-4, -13, -8}, {-45, -13, -7},
    };
    for (const Case& k : cases) {
        const engine::Vector3 p = peer::PathPoint(c, k.s);
        EXPECT_NEAR(p.x, k.x, 1e-4f) << "s = " << k.s;
        EXPECT_NEAR(p.z, k.z, 1e-4f) << "s = " << k.s;
        EXPECT_FLOAT_EQ(p.y, peer::kCharY);
    }
}

} // namespace
