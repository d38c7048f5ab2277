/*
 * Runs the window between stages. Open writes the diamond count and stage label from the game
 * manager, and Update then waits for a right swipe or a key or pad press to start the stage. The
 * storage buttons share one path that clears the badge, opens the window and plays the click. The
 * settings toggles go to the sound manager and are saved through the game manager if they changed
 * something.
 */
#include "game/ui/main_windows.h"

#include "engine/core/world.h"
#include "engine/input/key_pad_input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_focus.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/input/multi_touch.h"
#include "game/ui/window_manager.h"

namespace game {

void MainWindows::Reflect(engine::TypeBuilder<MainWindows>& t) {
    t.Base<GenericWindow>()
        .Field("mt", &MainWindows::mt)
        .Field("diamondTxt", &MainWindows::diamondTxt)
        .Field("characterSkin", &MainWindows::characterSkin)
        .Field("carSkin", &MainWindows::carSkin)
        .Field("stageTxt", &MainWindows::stageTxt)
        .Method("OpenSkinStorage", &MainWindows::OpenSkinStorage)
        .Method("OpenCarSkinStorage", &MainWindows::OpenCarSkinStorage)
        .Method("SetMute", &MainWindows::SetMute)
        .Method("SetVibrate", &MainWindows::SetVibrate)
        .Method("BackStage", &MainWindows::BackStage)
        .Method("NextStage", &MainWindows::NextStage)
        .Method("BackFiveStage", &MainWindows::BackFiveStage)
        .Method("NextFiveStage", &MainWindows::NextFiveStage)
        .Method("DetermineButtonOnOff", &MainWindows::DetermineButtonOnOff)
        .Method("MakeText", &MainWindows::MakeText);
}

std::string MainWindows::StageLabel(int stage) {
    return "Stage " + std::to_string(stage);
}

void MainWindows::Init(bool isNewSkin, bool isNewCarSkin) {
    if (characterSkin) characterSkin->HaveNewItem(isNewSkin);
    if (carSkin) carSkin->HaveNewItem(isNewCarSkin);
}

void MainWindows::Open() {
    // The base window opens first, then the labels are read afresh. Update does not refresh them,
    // so a count that changes while the window stays open shows at the next Open.
    GenericWindow::Open();
    GameManager* gm = GameManager::GM();
    if (!gm) return;
    if (diamondTxt) diamondTxt->SetText(std::to_string(gm->Diamond()));
    if (stageTxt) stageTxt->SetText(StageLabel(gm->lastOpenedStage));
}

void MainWindows::Update() {
    // The flag limits this to one search and one warning, not one of each per frame.
    if (!mt && !lookedUpTouch_) {
        mt = world().FindObjectOfType<MultiTouch>();
        lookedUpTouch_ = true;
        if (!mt)
            world().log().Warning("MainWindows: no MultiTouch in the scene, so no swipe can start a stage");
    }
    // Enter, Space or the pad's A with no button focused play too, as a swipe does.
    const engine::UiFocus* focus = world().service<engine::UiFocus>();
    // While a button has the focus the same press belongs to that button and must not start a
    // stage as well. Without a focus service only the swipe plays.
    const bool pressPlays = focus && !focus->focused() && engine::FocusPress(engine::KeyPadOf(world()));
    // A swipe to the left or straight up has an x of 0 or less and starts nothing.
    if (!pressPlays && !(mt && mt->Swipe().x > 0)) return;
    if (GameManager* gm = GameManager::GM()) gm->StartScene();
}

namespace {
void OpenStorage(OpenWindowButton* button, Windows id) {
    // Opening the storage counts as having seen the new item, so the badge goes out. Without a
    // button the window still opens.
    if (button && button->haveNewItem) button->HaveNewItem(false);
    if (WindowManager* wm = WindowManager::Instance()) wm->Open(id);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlayButtonClick();
}
} // namespace

void MainWindows::OpenSkinStorage() {
    OpenStorage(characterSkin.get(), Windows::SkinStorage);
}

void MainWindows::OpenCarSkinStorage() {
    OpenStorage(carSkin.get(), Windows::CarSkinStorage);
}

namespace {
// A setting the player changed is saved at once: quitting before the next save must not lose it.
void SaveSetting() {
    if (GameManager* gm = GameManager::GM()) gm->SaveData();
}
} // namespace

void MainWindows::SetMute(bool isMute) {
    SoundManager* sm = SoundManager::Instance();
    if (!sm) return;
    // Compared before the setter runs, since afterwards the old value may be gone. Setting the
    // value already in force then costs no save.
    const bool changed = sm->isMute != isMute;
    sm->SetMute(isMute);
    if (changed) SaveSetting();
}

void MainWindows::SetVibrate(bool noVibrate) {
    SoundManager* sm = SoundManager::Instance();
    if (!sm) return;
    // The flag is inverted, true meaning vibration off, and is compared in that same sense.
    const bool changed = sm->noVibrate != noVibrate;
    sm->SetVibrate(noVibrate);
    if (changed) SaveSetting();
}

} // namespace game
