#pragma once
// The stage-reward table of the win window: which skins a cleared stage number reveals (opened, still to
// be bought), with one new-skin popup each, one after the other.
#include "engine/core/field_traits.h"

#include <map>
#include <vector>

namespace game {

class StorageButton;

class StageReward : public engine::Component {
public:
    std::map<int, std::vector<engine::Ref<StorageButton>>> rewardDic; // stage number → slots, in popup order
    engine::Ref<StorageButton> car_aventador, car_ae86, car_camaro, car_delorean, car_e46, car_hummer,
        car_rx8, car_suv, car_truck03;
    engine::Ref<StorageButton> skin_boy, skin_girl, skin_doctor, skin_fireman, skin_clerk, skin_worker;

    void Awake() override { BuildTable(); }
    // Looks up the stage just cleared (the game manager's lastOpenedStage) and shows its skins.
    void DecideReward();
    // Rewards that arrived late: every slot of a stage below nextStage that is still hidden is opened
    // now, its storage's badge lit, and the game saved once. Returns how many were opened.
    int CatchUp(int nextStage);
    // The table, built once (the win window may not have been shown yet when it is first needed).
    void BuildTable();

    static void Reflect(engine::TypeBuilder<StageReward>& t);

private:
    engine::Routine CoRewardPopUp(std::vector<engine::Ref<StorageButton>> curSkinButton);
    // Opens the slot in its storage and lights the storage's badge; false when it was opened already.
    static bool Reveal(StorageButton& slot);
    engine::Ref<engine::GameObject> shownPopup_; // the popup the sequence waits on
};

// At load: the skins of stages below nextStage that a save from before the rewards existed never got.
void CatchUpStageRewards(engine::World& world, int nextStage);

} // namespace game
