// The balancing run: stage lines read back, plays summed up per profile and stage, the report page, and
// a few real plays of the game binary side by side.
#include "tools/balance/balance_report.h"
#include "tools/balance/balance_runs.h"
#include "tools/balance/svg_chart.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

using namespace balance;

namespace {

// Makes a finished play with the figures the summary tests add up. The goal follows from the
// stage, 21 for stage 1, and each rival load counts as 5 delivered, so the default loads 1, 2, 0
// give 5, 10 and 0.
RunResult Play(const std::string& profile, int stage, uint64_t seed, bool won, double seconds, int diamonds,
               std::vector<int> rivalLoads = {1, 2, 0}) {
    RunResult r;
    r.play = {profile, stage, seed};
    r.ok = true;
    r.playerWon = won;
    r.seconds = seconds;
    // A lost play earns nothing whatever the caller passes, so the diamonds given for a loss never
    // reach the summary.
    r.diamonds = won ? diamonds : 0;
    r.goal = 20 + stage;
    r.deliveries = 3;
    const char* kinds[] = {"Ai", "Ai_Tank", "Ai"};
    for (size_t i = 0; i < rivalLoads.size(); ++i)
        r.rivals.push_back({kinds[i % 3], rivalLoads[i] * 5, rivalLoads[i]});
    return r;
}

TEST(BalanceLines, ReadsAStageLineAndRefusesOthers) {
    RunResult r;
    std::string err;
    ASSERT_TRUE(ReadStageLine(
        R"({"stage":3,"profile":"new-person","winner":"Player","player_won":true,"seconds":61.5,"delivered":24,)"
        R"("diamonds":102,"goal":22,"deliveries":4,"rivals":[{"kind":"Ai","delivered":10,"deliveries":1},)"
        R"({"kind":"Ai_Tank","delivered":0,"deliveries":0},{"kind":"Ai","delivered":15,"deliveries":2}]})",
        r, err))
        << err;
    EXPECT_TRUE(r.playerWon);
    EXPECT_DOUBLE_EQ(r.seconds, 61.5);
    EXPECT_EQ(r.goal, 22);
    EXPECT_EQ(r.diamonds, 102);
    ASSERT_EQ(r.rivals.size(), 3u);
    EXPECT_EQ(r.rivals[1].kind, "Ai_Tank");
    EXPECT_EQ(r.rivals[2].deliveries, 2);
    // Empty text, an object with no fields, a list, a stage given as text, and an object with a
    // length but no stage. Each is read into a fresh result, so nothing from the good line above
    // can show through.
    for (const char* bad : {"", "{}", "[1]", R"({"stage":"3"})", R"({"frames":600,"seconds":10})"}) {
        RunResult x;
        EXPECT_FALSE(ReadStageLine(bad, x, err)) << bad;
        EXPECT_FALSE(x.ok);
    }
}

TEST(BalanceLines, SavesOpenTheStageAndDrawRandomStagesFromTheSeed) {
    RunPlan plan;
    EXPECT_TRUE(SaveFields({"strong", 1, 4}, plan).empty()) << "stage 1 is a first start";
    EXPECT_EQ(SaveFields({"strong", 5, 4}, plan),
              (std::vector<std::string>{"openStage=5", "tutorialDone=true"}));
    // Past the last authored stage: a scene of 1 to 17 and three rivals of the four kinds, the same for one
    // seed, not the same for all.
    std::set<std::string> scenes;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        const std::vector<std::string> f = SaveFields({"strong", 18, seed}, plan);
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ(f, SaveFields({"new-person", 18, seed}, plan)) << "profiles must meet the same stage";
        ASSERT_EQ(f[2].rfind("randStageIndex=", 0), 0u);
        const int scene = std::stoi(f[2].substr(15));
        EXPECT_GE(scene, 1);
        EXPECT_LE(scene, 17);
        scenes.insert(f[2]);
        ASSERT_EQ(f[3].rfind("randAiIndexs=", 0), 0u);
        for (char c : f[3].substr(13))
            EXPECT_TRUE(c == ',' || (c >= '0' && c <= '3')) << f[3];
    }
    // Thirty seeds that all drew one scene would pass the range checks above, so the spread is
    // tested on its own.
    EXPECT_GT(scenes.size(), 5u);
}

TEST(BalanceSummary, SumsUpEachProfileAndStage) {
    std::vector<RunResult> plays;
    // Plays 0 to 8 are won, and the ten last 50 to 59 s. Even ones pay 104 and odd ones 106, so
    // the wins hold five of 104 and four of 106; play 9 is lost and adds none.
    for (int i = 0; i < 10; ++i)
        plays.push_back(Play("new-person", 1, static_cast<uint64_t>(i), i < 9, 50 + i, 104 + (i % 2) * 2));
    for (int i = 0; i < 4; ++i)
        plays.push_back(Play("strong", 17, static_cast<uint64_t>(i), i % 2 == 0, 60, 110, {2, 2, 4}));
    // ok is left as it starts, so this counts as a failed play: it shows up in failed and errors,
    // while the cell still has 4 plays.
    RunResult broken;
    broken.play = {"strong", 17, 99};
    broken.error = "the game ended with signal 11";
    plays.push_back(broken);
    const Summary s = Summarise(plays);
    EXPECT_EQ(s.profiles, (std::vector<std::string>{"new-person", "strong"}));
    EXPECT_EQ(s.stages, (std::vector<int>{1, 17}));
    const StageSummary* a = s.Cell("new-person", 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->plays, 10);
    EXPECT_EQ(a->wins, 9);
    EXPECT_DOUBLE_EQ(a->winRate, 0.9);
    EXPECT_DOUBLE_EQ(a->secondsMedian, 54.5);
    // Ten sorted lengths have positions 0 to 9: the 10 % point falls at 0.9, between 50 and 51 s,
    // and the median at 4.5.
    EXPECT_NEAR(a->secondsP10, 50.9, 1e-9);
    EXPECT_NEAR(a->rewardOnWin, (5 * 104 + 4 * 106) / 9.0, 1e-9) << "the diamonds of the wins only";
    EXPECT_EQ(a->goal, 21);
    const StageSummary* b = s.Cell("strong", 17);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->plays, 4);
    EXPECT_EQ(b->failed, 1);
    EXPECT_EQ(b->rivalDeliveries, (std::vector<double>{2, 2, 4}));
    EXPECT_EQ(b->rivalKinds, (std::vector<std::string>{"Ai", "Ai_Tank", "Ai"}));
    EXPECT_EQ(b->rivals, "Ai Ai_Tank Ai");
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_NE(s.errors[0].find("seed 99"), std::string::npos);
    // The profile and the stage both occur, but not together, and such a cell is null.
    EXPECT_FALSE(s.Cell("strong", 1));
}

TEST(BalanceSummary, QuantilesInterpolate) {
    EXPECT_EQ(Quantile({}, 0.5), 0);
    EXPECT_EQ(Quantile({7}, 0.9), 7);
    // The input is unsorted on purpose of the check: sorted to 1, 2, 3, 4, the position is 0.5 * 3
    // = 1.5, halfway between 2 and 3.
    EXPECT_DOUBLE_EQ(Quantile({4, 1, 3, 2}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(Quantile({1, 2, 3, 4, 5}, 0.25), 2);
    EXPECT_DOUBLE_EQ(Quantile({1, 2}, 1.0), 2);
}

TEST(BalanceReport, ShowsEveryFigureOnOnePage) {
    std::vector<RunResult> plays;
    for (int st : {1, 2, 17})
        for (int i = 0; i < 4; ++i) {
            plays.push_back(Play("strong", st, static_cast<uint64_t>(i), true, 40, 105));
            plays.push_back(Play("new-<person>", st, static_cast<uint64_t>(i), i < 3, 65, 101));
        }
    const std::string page = RenderReport(Summarise(plays), "4 seeds & a test");
    size_t charts = 0;
    for (size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1))
        ++charts;
    // Win rate, length, loads for each of the two profiles, diamonds per win and the running total.
    EXPECT_EQ(charts, 6u);
    EXPECT_NE(page.find("4 seeds &amp; a test"), std::string::npos);
    EXPECT_NE(page.find("new-&lt;person&gt;"), std::string::npos) << "names are escaped";
    EXPECT_EQ(page.find("new-<person>"), std::string::npos);
    EXPECT_NE(page.find("3/4 (75 %)"), std::string::npos) << "the table's win count";
    // 7500 for 15 skins is 500 each on average. At 105 a win that takes 4.8 wins, rounded up to 5,
    // and all of them take 71.4, rounded up to 72, as the sentence checked below says.
    EXPECT_NE(page.find("all 15 skins (7500)"), std::string::npos) << "the skin prices";
    EXPECT_NE(page.find("a minute"), std::string::npos) << "the stage length's guide";
    // strong wins every play at 105: 5 wins buy a skin, 72 all of them, 24 with the ads.
    EXPECT_NE(page.find("one skin takes 5 wins, all 15 take 72 wins (24 with"), std::string::npos) << page;
    const std::string table = RenderTable(Summarise(plays));
    EXPECT_NE(table.find(" 3/4  75 %"), std::string::npos) << table;
}

TEST(BalanceChart, DrawsLinesBarsAndGaps) {
    Chart c;
    c.xLabels = {"1", "2", "3"};
    c.yMin = 0;
    c.yMax = 100;
    // The missing middle value leaves a lone point on each side, so each starts its own piece with
    // a move and has its own marker.
    c.series.push_back({"line", "#000", {10, kNoValue, 90}});
    Series bars{"bars", "#111", {50, 60, 70}};
    bars.bars = true;
    c.series.push_back(bars);
    const std::string svg = RenderSvg(c);
    // Two line pieces (the gap breaks it), two markers, three bars.
    size_t moves = 0, circles = 0, rects = 0;
    for (size_t at = svg.find(" M"); at != std::string::npos; at = svg.find(" M", at + 1))
        ++moves;
    for (size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1))
        ++circles;
    for (size_t at = svg.find("<rect x"); at != std::string::npos; at = svg.find("<rect x", at + 1))
        ++rects;
    EXPECT_EQ(moves, 2u);
    EXPECT_EQ(circles, 2u);
    EXPECT_EQ(rects, 3u + 1u) << "three bars and the legend's swatch";
}

TEST(BalancePlays, PlaysTheGameSideBySideAndKeepsFailures) {
    // The process id keeps test runs going on at the same time in separate folders; removing the
    // folder first clears what an earlier run with the same id left.
    const auto dir =
        std::filesystem::temp_directory_path() / ("haultown-balance-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    RunPlan plan;
    plan.game = HT_GAME_BIN;
    plan.scratchDir = dir.string();
    plan.jobs = 3;
    // The qualified name means the type, since Play is also the helper function above. The third
    // profile is one the run does not know, so its play has to fail without spoiling the other
    // two.
    const std::vector<balance::Play> plays{{"strong", 2, 1}, {"new-person", 2, 1}, {"nobody", 2, 1}};
    const std::vector<RunResult> r = RunAll(plays, plan);
    ASSERT_EQ(r.size(), 3u);
    // Results come back in the order of the plays, whichever finishes first, so one index serves
    // both lists.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(plays[static_cast<size_t>(i)].profile);
        EXPECT_TRUE(r[static_cast<size_t>(i)].ok) << r[static_cast<size_t>(i)].error;
        EXPECT_EQ(r[static_cast<size_t>(i)].play.stage, 2);
        EXPECT_GT(r[static_cast<size_t>(i)].goal, 0);
        EXPECT_EQ(r[static_cast<size_t>(i)].rivals.size(), 3u);
        EXPECT_GT(r[static_cast<size_t>(i)].seconds, 0);
    }
    EXPECT_FALSE(r[2].ok);
    EXPECT_NE(r[2].error.find("nobody"), std::string::npos) << r[2].error;
    std::filesystem::remove_all(dir);
}

} // namespace
