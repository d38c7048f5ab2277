// The money label of the in-play screen shows the player's money after every pick-up and every purchase,
// whoever made the purchase.
#include "engine/ui/graphic.h"
#include "game/ui/in_game_window.h"
#include "stage_play.h"

using namespace gametest;

namespace {

class MoneyLabel : public StagePlay {
protected:
    std::string Label() {
        auto* w = world().FindObjectOfType<InGameWindow>();
        return w && w->moneyText ? w->moneyText->text : "<no money label>";
    }
    std::string PlayersMoney() { return std::to_string(player()->money); }
};

TEST_F(MoneyLabel, ShowsThePlayersMoneyAfterEveryPickUpAndPurchase) {
    ASSERT_NO_FATAL_FAILURE(PlayFirstStage());
    // Two bills, one after the other.
    int picked = 0;
    for (auto& spot : stage()->moneys) {
        if (picked == 2) break;
        auto* so = spot ? spot->GetComponent<SpawnObject>() : nullptr;
        if (!so || !so->myObject) continue;
        const int before = player()->money;
        ASSERT_TRUE(WalkOnto(*spot, [&] { return player()->money > before; })) << "no money picked up";
        EXPECT_EQ(Label(), PlayersMoney()) << "after bill " << picked;
        ++picked;
    }
    ASSERT_EQ(picked, 2);
    // An item bought with it.
    GameObject* shelf = stage()->LowItems.at(0).get();
    ASSERT_TRUE(ItemAt(*shelf));
    ASSERT_GE(player()->money, ItemAt(*shelf)->info->price);
    ASSERT_TRUE(WalkOnto(*shelf, [&] { return player()->itemStack > 0; })) << "nothing bought";
    EXPECT_EQ(Label(), PlayersMoney()) << "after the purchase";
    // A rival's purchase leaves the player's money on the label.
    CharacterStats* r = rival(0)->stats.get();
    GameObject* other = stage()->MidItems.at(0).get();
    ASSERT_TRUE(ItemAt(*other));
    r->money = ItemAt(*other)->info->price + 7;
    Place(r, other->transform().position());
    ASSERT_TRUE(StepUntil([&] { return r->itemStack > 0; }, 1)) << "the rival bought nothing";
    EXPECT_EQ(Label(), PlayersMoney()) << "after the rival's purchase";
}

} // namespace
