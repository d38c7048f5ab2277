/*
 * Checks how command line words become run options, and that a run without a window repeats itself
 * for a given seed. A table of argument lists goes through ParseRunOptions, and each entry states
 * whether it parses and, for some, which values come out. The second half builds a small world
 * with one randomly moving component, lets RunHeadless step it for a second, and compares end
 * positions across seeds. The summary of such a run is then turned into JSON and checked for its
 * keys.
 */
#include "engine/core/world.h"
#include "engine/platform/headless.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

TEST(RunOptions, ParsesTheHeadlessOptions) {
    // The args leave out the program name, which the loop puts in front. A null check means that
    // only acceptance or refusal matters for that entry.
    struct Case {
        std::vector<const char*> args;
        bool ok;
        std::function<void(const RunOptions&)> check;
    };
    const Case cases[] = {
        {{"--headless", "--frames", "120", "--seed", "9"},
         true,
         [](const RunOptions& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(*o.frames, 120);
             EXPECT_EQ(o.seed, 9u);
         }},
        {{"--dt=1/30", "--seconds", "2.5"},
         true,
         [](const RunOptions& o) {
             // The step may be written as a fraction, so 1/30 has to arrive as the quotient in
             // double precision, here joined to its option by an equals sign.
             EXPECT_DOUBLE_EQ(o.dt, 1.0 / 30.0);
             EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
         }},
        {{"--data-dir", "/tmp/d", "--scene", "Stage3", "--bot", "--stages", "2"},
         true,
         [](const RunOptions& o) {
             EXPECT_EQ(o.dataDir, "/tmp/d");
             EXPECT_EQ(o.scene, "Stage3");
             EXPECT_TRUE(o.bot);
             EXPECT_EQ(*o.stages, 2);
             EXPECT_EQ(o.botProfile, "");
         }},
        {{"--bot", "--bot-profile", "new-person"},
         true,
         [](const RunOptions& o) {
             EXPECT_EQ(o.botProfile, "new-person");
             EXPECT_TRUE(o.extra.empty()) << "the profile went to the window's options";
         }},
        {{"--bot-profile"}, false, nullptr},
        {{"--screenshot", "a.png"},
         true,
         [](const RunOptions& o) {
             // Options meant for the window are passed on untouched and in order, with option and
             // value as two words; the joined spelling further down stays one word.
             EXPECT_EQ(o.extra, (std::vector<std::string>{"--screenshot", "a.png"}));
         }},
        {{"--frames"}, false, nullptr},
        {{"--frames", "ten"}, false, nullptr},
        {{"--frames", "-3"}, false, nullptr},
        {{"--dt", "0"}, false, nullptr},
        {{"--dt", "1/0"}, false, nullptr},
        {{"--seconds", "nan"}, false, nullptr},
        {{"stray"}, false, nullptr},
        // Unknown options, values out of range, values that are options, counts without a bot.
        {{"--bogus"}, false, nullptr},
        {{"--stage", "1"}, false, nullptr},
        {{"--dt", "1e-9"}, false, nullptr},
        {{"--dt", "0.2"}, false, nullptr},
        {{"--dt", "1/10"}, true, [](const RunOptions& o) { EXPECT_DOUBLE_EQ(o.dt, 0.1); }},
        {{"--seconds", "1e300"}, false, nullptr},
        {{"--seconds", "86400"}, true, [](const RunOptions& o) { EXPECT_DOUBLE_EQ(*o.seconds, 86400); }},
        {{"--frames", "5184001"}, false, nullptr}, // a day and a frame at 1/60 s
        {{"--frames", "5184000"}, true, nullptr},
        {{"--data-dir=", "--bot"}, false, nullptr},
        {{"--data-dir", "--bot"}, false, nullptr},
        {{"--data-dir=--bot"}, true, [](const RunOptions& o) { EXPECT_EQ(o.dataDir, "--bot"); }},
        {{"--bot=yes"}, false, nullptr},
        {{"--stages", "2"}, false, nullptr},
        {{"--screenshot=a.png", "--at-frame=3"},
         true,
         [](const RunOptions& o) {
             EXPECT_EQ(o.extra, (std::vector<std::string>{"--screenshot=a.png", "--at-frame=3"}));
         }},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"haultown"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Fresh options for each entry, so a value set by one case cannot make a later one pass.
        RunOptions o;
        std::string err;
        bool ok = ParseRunOptions(static_cast<int>(argv.size()), argv.data(), o, err);
        EXPECT_EQ(ok, c.ok) << (c.args.empty() ? "" : c.args[0]) << " " << err;
        // Values are looked at only after a successful parse; a refusal must instead leave a
        // reason in err.
        if (ok && c.check) {
            c.check(o);
        } else if (!ok) {
            EXPECT_FALSE(err.empty());
        }
    }
}

namespace {
// Wanders by the world's random source: the same seed must give the same path.
struct Wanderer : Component {
    void Update() override {
        // Braces evaluate their items from left to right, so x takes the first draw and z the
        // second in each frame. Scaling by the frame time keeps the drift within about one unit
        // per axis over the one-second run.
        Vector3 step{world().random().Range(-1.0f, 1.0f), 0, world().random().Range(-1.0f, 1.0f)};
        transform().SetPosition(transform().position() + step * world().deltaTime());
    }
};

// Builds its own registry and world on each call, so no random state carries over from an earlier
// run. The position is returned by value because the object goes away with the world.
Vector3 RunWanderer(uint64_t seed, RunSummary& s) {
    TypeRegistry reg;
    World w(reg, seed);
    GameObject* o = w.CreateGameObject("W");
    o->AddComponent<Wanderer>();
    RunOptions opts;
    opts.seconds = 1.0;
    s = RunHeadless(w, opts);
    return o->transform().position();
}
} // namespace

TEST(Headless, SameSeedSameRunAndASummaryLine) {
    RunSummary a, b, c;
    Vector3 pa = RunWanderer(5, a), pb = RunWanderer(5, b), pc = RunWanderer(6, c);
    // Compared exactly, without a tolerance: a repeated seed has to reproduce the path to the last
    // bit.
    EXPECT_EQ(pa.x, pb.x);
    EXPECT_EQ(pa.z, pb.z);
    EXPECT_NE(pa.x, pc.x);
    EXPECT_EQ(a.frames, 60); // one second at the default 1/60
    EXPECT_NEAR(a.seconds, 1.0, 1e-5);

    auto j = nlohmann::json::parse(SummaryJson(a));
    for (const char* key : {"frames", "seconds", "wall_ms", "peak_rss_kb", "scenes", "warnings", "errors"})
        EXPECT_TRUE(j.contains(key)) << key;
    // Only required to be positive, since memory use differs between machines and runs.
    EXPECT_GT(j["peak_rss_kb"].get<long>(), 0);
}
