#include "game/camera/front_transparents.h"
#include "game/camera/obstacle_script.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_fixture.h"
#include "game/flow/stage_map.h"
#include "game/world/truck_script.h"

#include <filesystem>
#include <fstream>

using namespace gametest;

class StageMaps : public GameTest {
protected:
    StageMaps() {
        world.SetContentDir(std::string(HT_TEST_DIR) + "/game/stagemap/content");
        AddStageMapSource(world);
    }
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
        {town + "#TTTT.#\n", "not json", "kit.json: not a JSON object"},
    };
    for (const Case& c : cases) {
        StageMapResult r = ExpandStageMap("Stage9", c.text, c.kit, "f.map");
        EXPECT_FALSE(r.ok) << c.expect;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << "want: " << c.expect << "\ngot: " << r.error;
    }
    // A scene that is neither a file nor a map is still reported missing; a broken map names itself.
    EXPECT_FALSE(world.LoadSceneNow("Stage77"));
    EXPECT_NE(Errors().find("Stage77"), std::string::npos);
}

TEST(AuthoredStages, EveryStageMapOfTheGameExpands) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(HT_CONTENT_DIR) / "stages";
    std::ifstream kitFile(dir / "kit.json");
    std::string kit((std::istreambuf_iterator<char>(kitFile)), std::istreambuf_iterator<char>());
    int maps = 0;
    for (int n = 1; n <= 17; ++n) {
        fs::path p = dir / ("Stage" + std::to_string(n) + ".map");
        std::ifstream in(p);
        ASSERT_TRUE(in) << p;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        StageMapResult r = ExpandStageMap("Stage" + std::to_string(n), text, kit, p.string());
        EXPECT_TRUE(r.ok) << r.error;
        maps += r.ok;
    }
    EXPECT_EQ(maps, 17);
}
