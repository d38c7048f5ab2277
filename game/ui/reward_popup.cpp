/*
 * Adds the sounds to the popup's opening and to its button; OK ends in Close, so it shares the
 * closing path of code that calls Close directly.
 */
#include "game/ui/reward_popup.h"

#include "engine/core/world.h"
#include "game/audio/sound_manager.h"

namespace game {

void Wind2_rewardpopup::Reflect(engine::TypeBuilder<Wind2_rewardpopup>& t) {
    t.Base<GenericWindow>().Method("OK", &Wind2_rewardpopup::OK);
}

void Wind2_rewardpopup::Open() {
    GenericWindow::Open();
    if (SoundManager* sm = SoundManager::Instance()) sm->PlayRewardGet();
}

void Wind2_rewardpopup::OK() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlayButtonClick();
    world().log().Info("새 스킨 획득");
    Close();
}

} // namespace game
