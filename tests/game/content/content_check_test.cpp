// The content checker names what is missing or wrong: each case breaks one thing in a copy of content/.
#include "tools/content_check/folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Breakage {
    const char* what;
    const char* file; // under content/
    const char* find;
    const char* replace;
    const char* expected; // part of one reported line
};

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ContentCheck : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("haultown-check-test-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::copy(HT_CONTENT_DIR, root / "content", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }
    std::vector<std::string> Check() {
        return contentcheck::CheckContentFolder((root / "content").string(), (root / "data").string())
            .problems;
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += l + "\n";
    return s;
}

} // namespace

TEST_F(ContentCheck, TheGamesContentPasses) {
    EXPECT_EQ(Joined(Check()), "");
}

TEST_F(ContentCheck, NamesEachBrokenItem) {
    const Breakage cases[] = {
        {"an item of another kind in a pool slot", "assets/items/Item_Low_Pizza.json", "\"Item_Low_Pizza\"",
         "\"Item_Low_Donut\"", "the template for Item_Low_Pizza is an item of Item_Low_Donut"},
        {"a docking trigger too small to reach", "templates/trucks/Truck.json", "\"size\": [3.0, 2.0, 3.0]",
         "\"size\": [1.0, 2.0, 1.0]", "\"Truck/DokingSpot\": a rival stopping within 1 unit of dokingSpot"},
        {"a tray off its layer", "templates/characters/Ai_Tank.json", "\"layer\": \"Tray\",", "",
         "\"Ai_Tank/Model/Hands/Tray\": the LiftLoad needs a collider on the layer \"Tray\""},
        {"an item without its sparkles", "templates/pool/Item_Mid_Cat.json", "\"tag\": \"ParentParticle\",",
         "", "\"Item_Mid_Cat\": no child tagged \"ParentParticle\""},
        {"a money pickup that is no trigger", "templates/pool/Money.json", "\"isTrigger\": true",
         "\"isTrigger\": false", "\"Money\": a money pickup needs a trigger collider"},
        {"a box with its origin in its middle", "templates/pool/Box_Mid.json", "\"center\": [0, 0.3, 0]",
         "\"center\": [0, 0, 0]", "a box's origin must be at its bottom face"},
        {"a rival kind that cannot be stunned", "assets/units/ai_tank2.json", "\"stunTime\": 1.8",
         "\"stunTime\": 0", "\"Ai_Tank2\": UnitStats.stunTime must be above 0"},
        {"trays that pass through each other", "project.json", "[\"Tray\", \"Unit\"],",
         "[\"Tray\", \"Unit\"], [\"Tray\", \"Tray\"],", "the layers \"Tray\" and \"Tray\" must meet"},
        {"a ragdoll whose head is held to nothing", "templates/pool/Ragdoll.json",
         "\"connectedBody\": {\"ref\": \"Ragdoll/Spine\", \"component\": \"Rigidbody\"}",
         "\"connectedBody\": null", "\"Ragdoll/Head\": a ragdoll joint holds to nothing"},
        {"a broken reference", "templates/trucks/Truck.json", "\"Truck/CamPos2\"", "\"Truck/CamPos9\"",
         "templates/trucks/Truck.json: "},
        {"a truck with two camera markers", "templates/trucks/Truck.json", ", {\"ref\": \"Truck/CamPos2\"}]",
         "]", "TruckScript.camPosForSave needs three camera markers"},
        {"a stage map without the rivals' fallback spot", "stages/Stage3.map", "###N", "###.",
         "stages/Stage3.map: the map needs a 'N' cell"},
        {"glass that is not see-through", "assets/materials/wall_glass.json", "\"transparent\": true",
         "\"transparent\": false",
         "stages/Stage1.map: \"Stage1/Houses/House0_0\": FrontTransparents needs see-through"},
        {"an ending flight with one marker", "scenes/Game.json",
         "[ { \"ref\": \"EndingPath/From\" }, { \"ref\": \"EndingPath/To\" } ]",
         "[ { \"ref\": \"EndingPath/From\" } ]",
         "CameraMove.endingPathToPlayer needs at least two camera markers"},
    };
    for (const Breakage& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "content");
        fs::copy(HT_CONTENT_DIR, root / "content", fs::copy_options::recursive);
        fs::path file = root / "content" / c.file;
        std::string text = Read(file);
        size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos) << c.find << " not in " << c.file;
        text.replace(at, std::string(c.find).size(), c.replace);
        std::ofstream(file) << text;
        std::vector<std::string> found = Check();
        bool named = false;
        for (auto& l : found)
            named = named || l.find(c.expected) != std::string::npos;
        EXPECT_TRUE(named) << "wanted: " << c.expected << "\ngot:\n" << Joined(found);
    }
}

TEST_F(ContentCheck, AStageSceneWithoutTheLookedUpObjectsIsNamed) {
    std::ofstream(root / "content/scenes/Stage1.json")
        << R"({"objects": [{"name": "Town", "tag": "Stage", "components": [{"type": "Stage", "lowValues": ["Item_Mid_Dog"]}]}]})";
    std::string all = Joined(Check());
    for (const char* want : {"scenes/Stage1.json: no object tagged \"NoMoney\"",
                             "scenes/Stage1.json: no object tagged \"itemspot\"",
                             "scenes/Stage1.json: no object tagged \"unuseableRagdolls\"",
                             "scenes/Stage1.json: no spawn point tagged \"HighItem\"",
                             "\"Town\": the stage draws Item_Mid_Dog for spots of another value class"})
        EXPECT_NE(all.find(want), std::string::npos) << want << "\ngot:\n" << all;
}
