/*
 * Opens storage slots as rewards for cleared stages, from a table of stage number to slots. There
 * are two ways in: DecideReward opens the slots of the stage just cleared, with a popup after
 * each, and CatchUp opens all late ones at once without popups. Both go through Reveal, which
 * refuses a slot that is already open, so clearing a stage again or catching up twice hands out
 * nothing new.
 */
#include "game/ui/stage_reward.h"

#include "engine/core/world.h"
#include "game/flow/game_manager.h"
#include "game/ui/open_window_button.h"
#include "game/ui/rotate_image.h"
#include "game/ui/storage_button_group.h"
#include "game/ui/window_manager.h"

namespace game {

void StageReward::Reflect(engine::TypeBuilder<StageReward>& t) {
    t.Field("car_aventador", &StageReward::car_aventador)
        .Field("car_ae86", &StageReward::car_ae86)
        .Field("car_camaro", &StageReward::car_camaro)
        .Field("car_delorean", &StageReward::car_delorean)
        .Field("car_e46", &StageReward::car_e46)
        .Field("car_hummer", &StageReward::car_hummer)
        .Field("car_rx8", &StageReward::car_rx8)
        .Field("car_suv", &StageReward::car_suv)
        .Field("car_truck03", &StageReward::car_truck03)
        .Field("skin_boy", &StageReward::skin_boy)
        .Field("skin_girl", &StageReward::skin_girl)
        .Field("skin_doctor", &StageReward::skin_doctor)
        .Field("skin_fireman", &StageReward::skin_fireman)
        .Field("skin_clerk", &StageReward::skin_clerk)
        .Field("skin_worker", &StageReward::skin_worker)
        .Method("DecideReward", &StageReward::DecideReward);
}

void StageReward::BuildTable() {
    // Several callers ask for the table; without this guard a second call would push the slots in
    // again.
    if (!rewardDic.empty()) return;
    for (int stage : {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60})
        rewardDic[stage];
    // Cars first, then characters: within one stage the car pops up before the character.
    rewardDic[5].push_back(car_suv);
    rewardDic[10].push_back(car_camaro);
    rewardDic[15].push_back(car_e46);
    rewardDic[20].push_back(car_delorean);
    rewardDic[25].push_back(car_ae86);
    rewardDic[30].push_back(car_hummer);
    rewardDic[35].push_back(car_aventador);
    rewardDic[40].push_back(car_rx8);
    rewardDic[45].push_back(car_truck03);
    rewardDic[10].push_back(skin_boy);
    rewardDic[20].push_back(skin_girl);
    rewardDic[30].push_back(skin_worker);
    rewardDic[40].push_back(skin_fireman);
    rewardDic[50].push_back(skin_doctor);
    rewardDic[60].push_back(skin_clerk);
}

void StageReward::DecideReward() {
    BuildTable();
    GameManager* gm = GameManager::GM();
    if (!gm) return;
    auto it = rewardDic.find(gm->lastOpenedStage);
    if (it == rewardDic.end()) return;
    // The coroutine takes the slot list by value, so it keeps its own copy across the waits.
    StartCoroutine(CoRewardPopUp(it->second));
}

bool StageReward::Reveal(StorageButton& slot) {
    if (slot.isOpened) return false;
    slot.isOpened = true;
    // isOpened is set before this because MakeSaveMask reads it from the slots. remainSkin must
    // drop by one with each slot opened, as it counts the hidden ones. Saving is left to the
    // caller.
    if (StorageButtonGroup* g = slot.buttonGroup.get()) {
        g->remainSkin--;
        g->MakeSaveMask();
        if (g->rinkButton) g->rinkButton->HaveNewItem(true);
    }
    return true;
}

engine::Routine StageReward::CoRewardPopUp(std::vector<engine::Ref<StorageButton>> curSkinButton) {
    for (size_t i = 0; i < curSkinButton.size(); ++i) {
        StorageButton* slot = curSkinButton[i].get();
        if (!slot) {
            world().log().Error(engine::Cat("StageReward: a reward slot is not wired (entry ", i, ")"));
            // One unwired slot does not cost the player the rest of the list.
            continue;
        }
        if (!Reveal(*slot)) continue;
        // Saved before the wait, one slot at a time. For stage 10 the camaro is opened and saved
        // while the boy is still hidden; the boy follows once the first popup is closed.
        if (GameManager* gm = GameManager::GM()) gm->SaveData();
        if (StorageButtonGroup* g = slot->buttonGroup.get(); g && g->UI3D)
            g->UI3D->SelectPrefab(slot->skinEnum);
        WindowManager* wm = WindowManager::Instance();
        GenericWindow* popup = wm ? wm->PopupWindow(Windows::RewardPopUp) : nullptr;
        shownPopup_ = popup ? &popup->gameObject() : nullptr;
        // With no window manager or no popup shownPopup_ is null, so the condition holds at once
        // and the sequence goes on instead of hanging.
        co_await engine::Until([this] { return !shownPopup_ || !shownPopup_->activeInHierarchy(); });
        shownPopup_ = nullptr;
        // The Korean text says that the window was closed.
        world().log().Info("창이닫힘");
    }
}

int StageReward::CatchUp(int nextStage) {
    BuildTable();
    int opened = 0;
    for (auto& [stage, slots] : rewardDic) {
        // The map is sorted by stage, so the first one not below nextStage ends the search:
        // nextStage 11 covers stages 5 and 10, nextStage 10 only stage 5.
        if (stage >= nextStage) break;
        for (auto& ref : slots)
            if (StorageButton* slot = ref.get(); slot && Reveal(*slot)) {
                world().log().Info(engine::Cat("Stage ", stage, " was cleared before its skin \"",
                                               slot->displayName, "\" was handed out: it is opened now"));
                ++opened;
            }
    }
    if (opened > 0)
        if (GameManager* gm = GameManager::GM()) gm->SaveData();
    return opened;
}

void CatchUpStageRewards(engine::World& world, int nextStage) {
    if (StageReward* r = world.FindObjectOfType<StageReward>(true)) r->CatchUp(nextStage);
}

} // namespace game
