// The authored stages' goals and the items' scores sit on the random stages' scale: the stage after the
// last authored one asks for about what the last authored one asked, goals never drop from one stage to
// the next, and no stage is won with a single box.
#include "content_fixture.h"
#include "game/flow/stage.h"
#include "game/world/item_info.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace gametest;

namespace {

constexpr int kFinalStage = 17;

// The goal line of an authored stage map, or -1.
int AuthoredGoal(int stage) {
    std::ifstream in(std::string(HT_CONTENT_DIR) + "/stages/Stage" + std::to_string(stage) + ".map");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        int goal = -1;
        if (words >> key && key == "goal" && words >> goal) return goal;
    }
    return -1;
}

class ScoreScale : public ContentFixture {};

TEST_F(ScoreScale, TheAuthoredGoalsLeadIntoTheRandomStagesGoal) {
    std::vector<int> goals;
    for (int s = 1; s <= kFinalStage; ++s) {
        goals.push_back(AuthoredGoal(s));
        ASSERT_GT(goals.back(), 0) << "stage " << s << " has no goal";
        if (s > 1) {
            EXPECT_GE(goals.back(), goals[goals.size() - 2])
                << "stage " << s << " asks less than the one before";
        }
    }
    const int firstRandom = RandomStageGoal(kFinalStage + 1, kFinalStage);
    // Within a fifth of each other: the first random stage plays about as long as the last authored one.
    EXPECT_LE(std::abs(firstRandom - goals.back()) * 5, goals.back())
        << "stage " << kFinalStage << " asks " << goals.back() << ", stage " << kFinalStage + 1 << " asks "
        << firstRandom;
    // The first stage asks at least half of it (the game grows harder through its rivals, not its goals).
    EXPECT_GE(goals.front() * 2, firstRandom);
}

TEST_F(ScoreScale, AStageTakesAtLeastTwoOfTheBestBoxes) {
    int best = 0, items = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(HT_CONTENT_DIR) + "/assets/items")) {
        const std::string name = "items/" + e.path().stem().string();
        const ItemInfo* info = world.GetAsset<ItemInfo>(name);
        ASSERT_TRUE(info) << name << ": " << Errors();
        EXPECT_GT(info->itemScore, 0) << name;
        EXPECT_GT(info->price, 0) << name;
        best = std::max(best, info->itemScore);
        ++items;
    }
    ASSERT_GT(items, 0);
    int smallest = RandomStageGoal(kFinalStage + 1, kFinalStage);
    for (int s = 1; s <= kFinalStage; ++s)
        smallest = std::min(smallest, AuthoredGoal(s));
    EXPECT_GT(smallest, best) << "one box of the best kind wins a stage";
    EXPECT_GE(smallest, 2 * best) << "a stage takes at least two of the best boxes";
}

} // namespace
