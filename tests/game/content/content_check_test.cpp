// The content checker names what is missing or wrong: each case breaks one thing in a copy of content/
// and runs the whole check on it. (The game's own content passes: the content_check test.)
#include "tools/content_check/folder.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a wrong path shows up as a failed find
// in the callers that assert on one.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One problem to a line, for failure messages and for searching the whole report at once.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += l + "\n";
    return s;
}

// A copy of content/ in a folder of this test process's own, and the checker run on it.
class ContentCheck : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's folder. Tests
    // within one process share the path and take turns with it.
    fs::path root = fs::temp_directory_path() / ("haultown-check-test-" + std::to_string(::getpid()));
    void SetUp() override {
        // Whatever an earlier run left here must go first, because fs::copy without an overwrite
        // option throws on a file that already exists.
        fs::remove_all(root);
        // This also creates root itself, which the copy below needs as the parent of its content
        // folder. The data folder starts out empty.
        fs::create_directories(root / "data");
        fs::copy(HT_CONTENT_DIR, root / "content", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }
    // Reads the copy as it stands at the moment of the call, so a test must finish its edits
    // before calling this.
    std::vector<std::string> Check() {
        return contentcheck::CheckContentFolder((root / "content").string(), (root / "data").string())
            .problems;
    }
};

// One thing broken in the copy, and part of the line the checker must report for it.
struct Breakage {
    // CaseName turns this into the test's name, so two cases must still differ once spaces and
    // punctuation are gone.
    const char* what;
    // Gets the content folder of the copy. It may fail with an ASSERT, which the test body looks
    // for afterwards.
    std::function<void(const fs::path& content)> breakIt;
    // Matched as a substring of a single problem line, so it must not span two problems.
    std::string expected;
};

// The first `find` in a file of content/ replaced.
std::function<void(const fs::path&)> Replace(const char* file, std::string find, std::string with) {
    // The lambda outlives this call: find and with are copied into it, but file is copied only as
    // a pointer and so has to be a string literal or something else that lives as long.
    return [=](const fs::path& content) {
        std::string text = Read(content / file);
        size_t at = text.find(find);
        // Without this check a reworded content file would leave the copy unbroken, and the case
        // would blame the checker. The ASSERT leaves only this lambda, not the test that called
        // it.
        ASSERT_NE(at, std::string::npos) << find << " not in " << file;
        text.replace(at, find.size(), with);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the checker reads it.
        std::ofstream(content / file) << text;
    };
}

std::function<void(const fs::path&)> Remove(const char* file) {
    return [=](const fs::path& content) { fs::remove(content / file); };
}

// Nested objects, depth levels deep, as a template of its own.
std::function<void(const fs::path&)> DeepTemplate(int depth) {
    // A depth of 2 writes {"name": "L", "children": [{"name": "L", "children": [{}]}]}: depth
    // openings, one empty object in the middle, then as many closings, so the JSON stays well
    // formed and only its depth is at issue.
    return [=](const fs::path& content) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += R"({"name": "L", "children": [)";
        text += "{}";
        for (int i = 0; i < depth; ++i)
            text += "]}";
        std::ofstream(content / "templates/Deep.json") << text;
    };
}

// Stage 3's truck bays walled in: a yard the town cannot be reached from.
void WallInTheBays(const fs::path& content) {
    std::string text = Read(content / "stages/Stage3.map");
    // Split into rows so that a cell can be addressed as rows[row][column]; the line ends are put
    // back on writing.
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        rows.push_back(l);
    size_t bays = 0;
    while (bays < rows.size() && rows[bays].find("TTTT") == std::string::npos)
        bays++;
    // The walls reach two rows above the bays, and a smaller unsigned index would wrap around in
    // bays - 2.
    ASSERT_GE(bays, 2u);
    const size_t c = rows[bays].find("TTTT");
    // With the bays starting at column 10, this walls columns 8 to 15 two rows up. The next loops
    // add 8 and 15 one row up, then 8, 9, 14 and 15 beside the bays. The TTTT cells at 10 to 13
    // stay, so the map still has its bays and only the way to them is closed.
    for (size_t col = c - 2; col <= c + 5; ++col)
        rows[bays - 2][col] = '#';
    for (size_t col : {c - 2, c + 5})
        rows[bays - 1][col] = '#';
    for (size_t col : {c - 2, c - 1, c + 4, c + 5})
        rows[bays][col] = '#';
    std::ofstream out(content / "stages/Stage3.map");
    for (auto& r : rows)
        out << r << "\n";
}

// Each row becomes a test of its own on a fresh copy. The expected text has to come from the break
// itself: a phrase the checker might report for some other reason would let the case pass wrongly.
const Breakage kBreakages[] = {
    {"an item of another kind in a pool slot",
     Replace("assets/items/Item_Low_Pizza.json", "\"Item_Low_Pizza\"", "\"Item_Low_Donut\""),
     "the template for Item_Low_Pizza is an item of Item_Low_Donut"},
    {"a docking trigger too small to reach",
     Replace("templates/trucks/Truck.json", "\"size\": [3.0, 2.0, 3.0]", "\"size\": [1.0, 2.0, 1.0]"),
     "\"Truck/DokingSpot\": a rival stopping within 1 unit of dokingSpot"},
    {"a tray off its layer", Replace("templates/characters/Ai_Tank.json", "\"layer\": \"Tray\",", ""),
     "\"Ai_Tank/Model/Hands/Tray\": the LiftLoad needs a collider on the layer \"Tray\""},
    {"an item without its sparkles",
     Replace("templates/pool/Item_Mid_Cat.json", "\"tag\": \"ParentParticle\",", ""),
     "\"Item_Mid_Cat\": no child tagged \"ParentParticle\""},
    {"a money pickup that is no trigger",
     Replace("templates/pool/Money.json", "\"isTrigger\": true", "\"isTrigger\": false"),
     "\"Money\": a money pickup needs a trigger collider"},
    {"a box with its origin in its middle",
     Replace("templates/pool/Box_Mid.json", "\"center\": [0, 0.3, 0]", "\"center\": [0, 0, 0]"),
     "a box's origin must be at its bottom face"},
    {"a rival kind that cannot be stunned",
     Replace("assets/units/ai_tank2.json", "\"stunTime\": 1.8", "\"stunTime\": 0"),
     "ai_tank2.json: UnitStats.stunTime: 0 is outside 0.1..30; 0.1 is used"},
    {"trays that pass through each other",
     Replace("project.json", "[\"Tray\", \"Unit\"],", "[\"Tray\", \"Unit\"], [\"Tray\", \"Tray\"],"),
     "the layers \"Tray\" and \"Tray\" must meet"},
    {"a ragdoll whose head is held to nothing",
     Replace("templates/pool/Ragdoll.json",
             "\"connectedBody\": {\"ref\": \"Ragdoll/Spine\", \"component\": \"Rigidbody\"}",
             "\"connectedBody\": null"),
     "\"Ragdoll/Head\": a ragdoll joint holds to nothing"},
    {"a broken reference", Replace("templates/trucks/Truck.json", "\"Truck/CamPos2\"", "\"Truck/CamPos9\""),
     "templates/trucks/Truck.json: "},
    {"a truck with two camera markers",
     Replace("templates/trucks/Truck.json", ", {\"ref\": \"Truck/CamPos2\"}]", "]"),
     "TruckScript.camPosForSave needs three camera markers"},
    {"a stage map without the rivals' fallback spot", Replace("stages/Stage3.map", "###N", "###."),
     "stages/Stage3.map: the map needs a 'N' cell"},
    {"glass that is not see-through",
     Replace("assets/materials/wall_glass.json", "\"transparent\": true", "\"transparent\": false"),
     "stages/Stage1.map: \"Stage1/Houses/House0_0\": FrontTransparents needs see-through"},
    {"an ending flight with one marker",
     Replace("scenes/Game.json", "[ { \"ref\": \"EndingPath/From\" }, { \"ref\": \"EndingPath/To\" } ]",
             "[ { \"ref\": \"EndingPath/From\" } ]"),
     "CameraMove.endingPathToPlayer needs at least two camera markers"},
    {"no boot scene", Remove("scenes/Boot.json"), "scenes/Boot.json: missing"},
    {"no Game scene", Remove("scenes/Game.json"), "scenes/Game.json: missing"},
    {"no main-screen backdrop", Remove("scenes/Stage0.json"), "scenes/Stage0.json: missing"},
    {"no map for stage 5", Remove("stages/Stage5.map"),
     "stages/Stage5.map: missing: GameManager.finalStage is 17, so stage 5 is played"},
    {"a scene file that is a folder",
     [](const fs::path& content) {
         // The file has to go first, since a folder cannot be created under a name that a file
         // holds.
         fs::remove(content / "scenes/Stage0.json");
         fs::create_directories(content / "scenes/Stage0.json");
     },
     "scenes/Stage0.json: is not a file"},
    {"a scene without objects",
     [](const fs::path& content) { std::ofstream(content / "scenes/Stage0.json") << R"({"objects": []})"; },
     "scenes/Stage0.json: the scene has no objects"},
    {"an empty window list",
     [](const fs::path& content) {
         std::string text = Read(content / "scenes/Game.json");
         size_t at = text.find("\"windows\": [");
         ASSERT_NE(at, std::string::npos);
         // The cut runs from the key up to and including the first closing bracket after it, so
         // the window entries must hold no bracket of their own, or the rest of the list would
         // stay behind as broken JSON.
         size_t end = text.find(']', at);
         text.replace(at, end + 1 - at, "\"windows\": []");
         std::ofstream(content / "scenes/Game.json") << text;
     },
     "WindowManager.windows is empty"},
    {"truck bays no path reaches", WallInTheBays,
     "stages/Stage3.map: \"Stage3/Trucks/Truck0/DokingSpot\": no path from this truck's bay"},
    {"an item that scores nothing",
     [](const fs::path& content) {
         const fs::path file = content / "assets/items/Item_Low_Donut.json";
         std::string text = Read(file);
         const size_t at = text.find("\"itemScore\":");
         ASSERT_NE(at, std::string::npos);
         // Finds the number by its digits instead of its value, so the case survives a change of
         // the score: "itemScore": 25, becomes "itemScore": 0, with the comma kept. The search
         // starts at the key, so digits earlier in the file are left alone.
         const size_t from = text.find_first_of("0123456789", at),
                      to = text.find_first_not_of("0123456789", from);
         text.replace(from, to - from, "0");
         std::ofstream(file) << text;
     },
     "ItemInfo.itemScore: 0 is outside 1..10000"},
    {"money worth nothing", Replace("templates/pool/Money.json", "\"money\": 10", "\"money\": 0"),
     "Money.money: 0 is outside 1..10000"},
    {"an intro flight of 1e30 seconds", Replace("stages/Stage2.map", "scan 2.5", "scan 1e30"),
     "Stage2.map:8: scan: 1e+30 is outside 0.1..60"},
    {"100,000 pedestrians", Replace("stages/Stage2.map", "pedestrians 2 3", "pedestrians 100000 3"),
     "Stage2.map:7: pedestrians: 100000 is outside 0..40"},
    {"a template nested 10,000 levels deep", DeepTemplate(10'000), "templates/Deep.json: under \"L/L/L"},
    {"templates in templates 20 deep",
     [](const fs::path& content) {
         fs::create_directories(content / "templates/chain");
         // T0 refers to T1, T1 to T2 and so on up to T18, which refers to T19; only T19 refers to
         // nothing. Twenty templates in a row pass the limit of 16 without a cycle, so it is the
         // depth that gets reported.
         for (int i = 0; i < 20; ++i)
             std::ofstream(content / ("templates/chain/T" + std::to_string(i) + ".json"))
                 << (i == 19 ? std::string(R"({"name": "End"})")
                             : R"({"name": "Link", "children": [{"template": "chain/T)" +
                                   std::to_string(i + 1) + R"("}]})");
     },
     "templates nest more than 16 deep"},
    {"a kit without the truck", Replace("stages/kit.json", "\"truck\"", "\"lorry\""),
     "content/stages/kit.json names no \"truck\" template"},
    {"a kit that is not JSON", Replace("stages/kit.json", "{", "{,"),
     "content/stages/kit.json: not valid JSON at line "},
    {"a scene that is not JSON", Replace("scenes/Boot.json", "\"objects\"", "\"objects\" ::"),
     "scenes/Boot.json: not valid JSON at line "},
};

// "an item of another kind" -> "AnItemOfAnotherKind", for the test's name.
std::string CaseName(const ::testing::TestParamInfo<Breakage>& info) {
    // GoogleTest takes only letters, digits and underscores in a parameter's name and refuses
    // duplicates.
    std::string name;
    bool up = true;
    for (const char* c = info.param.what; *c; ++c) {
        // The cast matters: passing a negative char to the character functions is undefined
        // behaviour.
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            // A separator is dropped and raises the next letter. Digits have no upper case and
            // pass unchanged, so "100,000 pedestrians" becomes "100000Pedestrians".
            up = true;
            continue;
        }
        name += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        up = false;
    }
    return name;
}

// The fixture already derives from Test, so only the parameter interface is added here;
// TestWithParam would bring in Test a second time.
class ContentCheckBreakage : public ContentCheck, public ::testing::WithParamInterface<Breakage> {};

} // namespace

TEST_P(ContentCheckBreakage, NamesWhatIsBroken) {
    const Breakage& c = GetParam();
    c.breakIt(root / "content");
    // A fatal failure inside breakIt has returned only from that function. Going on would check a
    // copy that was never broken and add a misleading second failure.
    if (HasFatalFailure()) return;
    std::vector<std::string> found = Check();
    bool named = false;
    // One matching line is enough. Other problems may stand beside it, since a single break can
    // upset several checks.
    for (auto& l : found)
        named = named || l.find(c.expected) != std::string::npos;
    EXPECT_TRUE(named) << "wanted: " << c.expected << "\ngot:\n" << Joined(found);
}

INSTANTIATE_TEST_SUITE_P(Content, ContentCheckBreakage, ::testing::ValuesIn(kBreakages), CaseName);

// The scene written here is valid JSON with a single object, so what is reported comes from the
// lookups a stage needs and not from parsing.
TEST_F(ContentCheck, AStageSceneWithoutTheLookedUpObjectsIsNamed) {
    std::ofstream(root / "content/scenes/Stage1.json")
        << R"({"objects": [{"name": "Town", "tag": "Stage", "components": [{"type": "Stage", "lowValues": ["Item_Mid_Dog"]}]}]})";
    // One run of the checker serves all the searches below, and EXPECT lets each missing message
    // be listed instead of stopping at the first.
    std::string all = Joined(Check());
    for (const char* want : {"scenes/Stage1.json: no object tagged \"NoMoney\"",
                             "scenes/Stage1.json: no object tagged \"itemspot\"",
                             "scenes/Stage1.json: no object tagged \"unuseableRagdolls\"",
                             "scenes/Stage1.json: no spawn point tagged \"HighItem\"",
                             "\"Town\": the stage draws Item_Mid_Dog for spots of another value class"})
        EXPECT_NE(all.find(want), std::string::npos) << want << "\ngot:\n" << all;
}
