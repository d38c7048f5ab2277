/*
 * Tests the step from a text stage map and its JSON kit to a playable stage. Some tests load
 * "Stage5" through the world and inspect the components that come out; one hands short strings
 * straight to ExpandStageMap and reads the error text; the last expands the maps the game itself
 * uses. Tests that vary the content work on a private copy: they rewrite one file, clear the
 * collected log lines, load the scene again, then check both the error text and the resulting
 * stage.
 */
#include "engine/nav/nav_mesh_surface.h"
#include "game/camera/front_transparents.h"
#include "game/camera/obstacle_script.h"
#include "game/characters/character_stats.h"
#include "game/characters/roaming_ai_behaviour.h"
#include "game/flow/game_fixture.h"
#include "game/flow/game_limits.h"
#include "game/flow/stage_map.h"
#include "game/world/truck_script.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace gametest;

// The constructor points the world at the test content and adds the map source before a test body
// runs, so a body can load "Stage5" at once. A test that edits files must call CopyContent first,
// which redirects the world to the copy.
class StageMaps : public GameTest {
protected:
    StageMaps() {
        world.SetContentDir(std::string(HT_TEST_DIR) + "/game/stagemap/content");
        AddStageMapSource(world);
    }
    // The path is empty unless CopyContent ran, so tests that only read the shared content delete
    // nothing.
    ~StageMaps() override {
        if (!copy.empty()) std::filesystem::remove_all(copy);
    }
    // Plays from a copy of the test content that the test may change; returns the copy's folder.
    std::filesystem::path CopyContent() {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        copy = std::filesystem::temp_directory_path() / ("haultown-maps-" + std::to_string(::getpid()));
        // A folder left behind by an earlier process with the same id has to go first: a plain
        // recursive copy reports an error for files that already exist.
        std::filesystem::remove_all(copy);
        std::filesystem::copy(std::string(HT_TEST_DIR) + "/game/stagemap/content", copy,
                              std::filesystem::copy_options::recursive);
        world.SetContentDir(copy.string());
        return copy;
    }
    // The text of a file of the content copy.
    std::string Read(const std::string& file) const {
        // The path is taken relative to the copy, so CopyContent must have run. A file that cannot
        // be opened yields an empty string, not a failure here.
        std::ifstream in(copy / file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path copy;
};

TEST_F(StageMaps, AMapBecomesAStageWithItsRivalsTrucksAndSpots) {
    ASSERT_TRUE(world.LoadSceneNow("Stage5")) << Errors();
    GameObject* root = world.FindWithTag("Stage");
    ASSERT_NE(root, nullptr);
    auto* stage = root->GetComponent<Stage>();
    EXPECT_EQ(stage->goalScore, 35);
    EXPECT_EQ(stage->StageNum, 5);
    ASSERT_EQ(stage->Ais.size(), 3u);
    ASSERT_EQ(stage->trucks.size(), 4u);
    EXPECT_EQ(stage->Ais[1]->gameObject().name, "Rival1");
    EXPECT_EQ(stage->randomPrefAIs.size(), 4u);
    EXPECT_EQ(stage->randomPrefAIs[3]->name, "Hunter");
    EXPECT_EQ(stage->lowValues, (std::vector<PoolTag>{PoolTag::Item_Low_Donut, PoolTag::Item_Low_Pizza}));
    // Trucks must stand south of z = -28, strictly. The parking arrow's tests use the same limit,
    // and BrokenMapsSayWhereAndWhy expects an error for a map whose trucks lie too far north.
    for (auto& t : stage->trucks)
        EXPECT_LT(t->transform().position().z, -28.0f);
    EXPECT_EQ(stage->moneys.size(), 2u);
    EXPECT_EQ(stage->LowItems.size(), 1u);
    EXPECT_EQ(stage->MidItems.size(), 1u);
    EXPECT_EQ(stage->HighItems.size(), 1u);
    EXPECT_NE(world.FindWithTag("NoMoney"), nullptr);
    EXPECT_NE(world.FindWithTag("itemspot"), nullptr);
    EXPECT_NE(world.FindWithTag("unuseableRagdolls"), nullptr);
    EXPECT_GE(stage->startCamPos.size(), 2u);
    // Camera positions and look targets are parallel lists, so each position needs its partner.
    EXPECT_EQ(stage->startCamPos.size(), stage->startCamLook.size());
    EXPECT_GT(world.Find("Stage5/Houses")->transform().childCount(), 20);
    // Buildings and trees are dressed to turn see-through while they hide the player.
    GameObject* house = world.Find("Stage5/Houses/House2_2");
    GameObject* tree = world.Find("Stage5/Props/Tree7_4/Crown");
    ASSERT_TRUE(house && tree);
    auto* front = house->GetComponent<FrontTransparents>();
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->aboutShops.size(), 1u);
    EXPECT_EQ(front->aboutShops[0]->name(), "Walls");
    EXPECT_EQ(front->buildingLogo.size(), 2u);
    ASSERT_NE(front->shopTransparent, nullptr);
    EXPECT_TRUE(front->shopTransparent->transparent);
    EXPECT_EQ(front->shopOriginal, front->aboutShops[0]->sharedMaterial());
    auto* crown = tree->GetComponent<ObstacleScript>();
    ASSERT_NE(crown, nullptr);
    ASSERT_TRUE(crown->mesh);
    EXPECT_TRUE(crown->transparent && crown->transparent->transparent);
}

TEST_F(StageMaps, BrokenMapsSayWhereAndWhy) {
    // A run of JSON fields without the enclosing braces, so that the cases can join it to
    // different openings and leave out just the part under test.
    const std::string look =
        R"("walls": ["w"], "roofs": ["r"], "plinth": "p", "wallGlass": "g", "roofGlass": "g",
                                "trunk": "t", "leaves": "l", "leavesGlass": "g")";
    const std::string kit =
        R"({"truck": "Truck", "rivals": {"Ai": "A", "Ai_Money": "B", "Ai_Tank": "C", "Ai_Tank2": "D"}, )" +
        look + "}";
    std::string town = "map\n#$lmhN#\n";
    for (int i = 0; i < 14; ++i)
        town += "#.....#\n";
    struct Case {
        std::string text;
        std::string kit;
        const char* expect;
    };
    const Case cases[] = {
        {"goal many\n" + town + "#TTTT.#\n", kit, "f.map:1: goal: expected a score"},
        {"rivals Ai Ai\n" + town + "#TTTT.#\n", kit, "f.map:1: rivals: expected three kinds"},
        {"rivals Ai Boss Ai\n" + town + "#TTTT.#\n", kit, "\"Boss\" is not Ai"},
        {"speed 3\n" + town + "#TTTT.#\n", kit, "f.map:1: unknown setting \"speed\""},
        {town + "#TTT..#\n", kit, "exactly four truck bays"},
        {town + "#TTTT?#\n", kit, "unknown cell '?'"},
        {"map\n#TTTT$lmhN#\n", kit, "below z = -28"},
        {"goal 3\n", kit, "f.map: no map"},
        {town + "#TTTT.#\n", R"({"truck": "Truck", )" + look + "}", "no rival template for Ai"},
        {town + "#TTTT.#\n", R"({"truck": "Truck", "walls": ["w"]})", "names no material for \"walls\" and"},
        {town + "#TTTT.#\n", R"({"truck": "Truck", "walls": ["w"], "roofs": ["r"]})",
         "names no material for \"plinth\""},
        {town + "#TTTT.#\n", "not json", "my/kit.json: not valid JSON at line 1, column 2"},
        {town + "#TTTT.#\n", "{\"truck\": \"Truck\",\n \"walls\": [\"w\",, \"v\"]}",
         "my/kit.json: not valid JSON at line 2, column 16"},
        {town + "#TTTT.#\n", "[1, 2]", "my/kit.json: not a JSON object"},
        {town + "#TTTT.#\n",
         R"({"walls": ["w"], "roofs": ["r"], "plinth": "p", "wallGlass": "g", "roofGlass": "g",
                                "trunk": "t", "leaves": "l", "leavesGlass": "g"})",
         "my/kit.json names no \"truck\" template"},
    };
    for (const Case& c : cases) {
        // The contents are passed as strings; the last two arguments are names that the expected
        // messages quote.
        StageMapResult r = ExpandStageMap("Stage9", c.text, c.kit, "f.map", "my/kit.json");
        EXPECT_FALSE(r.ok) << c.expect;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << "want: " << c.expect << "\ngot: " << r.error;
    }
    // A scene that is neither a file nor a map is still reported missing; a broken map names itself.
    EXPECT_FALSE(world.LoadSceneNow("Stage77"));
    EXPECT_NE(Errors().find("Stage77"), std::string::npos);
}

// Numbers a stage cannot be played with are brought into range: the map still loads, with an error line
// naming the file, the line and the setting.
TEST_F(StageMaps, NumbersOutsideWhatTheGamePlaysAreBoundedAndNamed) {
    const std::filesystem::path dir = CopyContent();
    const std::string town = Read("stages/Stage5.map");
    // An entry swaps one piece of the map's text for another, then names the error to expect and
    // the check on the loaded stage.
    struct Case {
        const char* what;
        const char* find;
        const char* replace;
        const char* line; // part of the error line
        std::function<void(const Stage&, const SpawnRoamingAI&)> check;
    };
    const Case cases[] = {
        {"a goal above 2^31", "goal 35", "goal 3000000000", "Stage5.map:2: goal: 3e+09 is outside 1..100000",
         [](const Stage& s, const SpawnRoamingAI&) { EXPECT_EQ(s.goalScore, kMaxGoalScore); }},
        {"a scan of 1e30 seconds", "goal 35", "goal 35\nscan 1e30", "Stage5.map:3: scan: 1e+30 is outside",
         [](const Stage& s, const SpawnRoamingAI&) { EXPECT_FLOAT_EQ(s.scanTime, kMaxFlightSeconds); }},
        {"100,000 pedestrians", "pedestrians 3 2", "pedestrians 100000 2",
         "Stage5.map:7: pedestrians: 100000 is outside 0..40",
         [](const Stage&, const SpawnRoamingAI& p) { EXPECT_EQ(p.maxNum, kMaxPedestrians); }},
        {"a new pedestrian every microsecond", "pedestrians 3 2", "pedestrians 3 0.000001",
         "Stage5.map:7: pedestrians: delay: 1e-06 is outside",
         [](const Stage&, const SpawnRoamingAI& p) { EXPECT_FLOAT_EQ(p.delay, kMinSpawnDelay); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the untouched text keeps one case's change out of the next.
        std::string text = town;
        // If the map no longer contains the searched text, find returns npos and replace throws,
        // so edits to the test map must keep these settings as spelled here.
        text.replace(text.find(c.find), std::string(c.find).size(), c.replace);
        // The temporary stream closes at the end of this statement, so the whole text is written
        // before the scene loads.
        std::ofstream(dir / "stages/Stage5.map") << text;
        // Without this, an error line from an earlier case could satisfy the search below.
        lines.clear();
        ASSERT_TRUE(world.LoadSceneNow("Stage5")) << Errors();
        EXPECT_NE(Errors().find(c.line), std::string::npos) << "want: " << c.line << "\ngot: " << Errors();
        // Looked up again after each load, since the checks are about the stage that was just
        // built.
        auto* stage = world.FindWithTag("Stage")->GetComponent<Stage>();
        auto* people = world.FindObjectOfType<SpawnRoamingAI>(true);
        ASSERT_TRUE(stage && people);
        c.check(*stage, *people);
    }
}

TEST_F(StageMaps, TheKitSaysHowTheNavigationMeshIsBuilt) {
    const std::filesystem::path dir = CopyContent();
    const std::string kit = Read("stages/kit.json");
    struct Case {
        const char* what;
        const char* settings; // added to the kit
        float cellSize, agentRadius;
        const char* line; // part of the error line, if any
    };
    // The last case expects the same 0.25 and 0.5 as the kit without settings: a value of the
    // wrong type is reported and the defaults stay in force.
    const Case cases[] = {
        {"no settings", "", 0.25f, 0.5f, nullptr},
        {"fields of the surface", R"(, "navMeshSurface": {"cellSize": 0.5, "agentRadius": 0.4})", 0.5f, 0.4f,
         nullptr},
        {"not an object", R"(, "navMeshSurface": 0.5)", 0.25f, 0.5f, "\"navMeshSurface\" is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = kit;
        // The last closing brace ends the kit's outer object, so the text lands there as one more
        // top-level field. That is why the settings begin with a comma.
        text.insert(text.rfind('}'), c.settings);
        std::ofstream(dir / "stages/kit.json") << text;
        lines.clear();
        ASSERT_TRUE(world.LoadSceneNow("Stage5"));
        // Without an expected line the log must hold no errors at all, so accepted settings may
        // not cause complaints either.
        if (c.line)
            EXPECT_NE(Errors().find(c.line), std::string::npos) << Errors();
        else
            EXPECT_EQ(Errors(), "");
        auto* surface = world.FindWithTag("Stage")->GetComponent<engine::NavMeshSurface>();
        ASSERT_NE(surface, nullptr);
        EXPECT_FLOAT_EQ(surface->cellSize, c.cellSize);
        EXPECT_FLOAT_EQ(surface->agentRadius, c.agentRadius);
    }
}

// Uses the game's content folder instead of the test's, and needs no world because the maps are
// expanded but not loaded as scenes.
TEST(AuthoredStages, EveryStageMapOfTheGameExpands) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(HT_CONTENT_DIR) / "stages";
    std::ifstream kitFile(dir / "kit.json");
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string kit((std::istreambuf_iterator<char>(kitFile)), std::istreambuf_iterator<char>());
    int maps = 0;
    for (int n = 1; n <= 17; ++n) {
        fs::path p = dir / ("Stage" + std::to_string(n) + ".map");
        std::ifstream in(p);
        // A missing map ends the test at once, so the numbering from 1 to 17 may have no gaps. A
        // map that opens but does not expand lets the loop go on, and its error is reported along
        // with the others.
        ASSERT_TRUE(in) << p;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        StageMapResult r =
            ExpandStageMap("Stage" + std::to_string(n), text, kit, p.string(), (dir / "kit.json").string());
        EXPECT_TRUE(r.ok) << r.error;
        maps += r.ok;
    }
    EXPECT_EQ(maps, 17);
}
