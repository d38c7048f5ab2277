#include "game/ui/pause_menu.h"

#include "engine/audio/audio_device.h"
#include "engine/core/world.h"
#include "engine/input/key_pad_input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_focus.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/save_system.h"

namespace game {

void PauseMenu::Reflect(engine::TypeBuilder<PauseMenu>& t) {
    t.Field("window", &PauseMenu::window)
        .Field("pauseButton", &PauseMenu::pauseButton)
        .Field("resumeButton", &PauseMenu::resumeButton)
        .Field("soundText", &PauseMenu::soundText)
        .Field("vibrationText", &PauseMenu::vibrationText)
        .Method("Open", &PauseMenu::Open)
        .Method("Resume", &PauseMenu::Resume)
        .Method("ToggleSound", &PauseMenu::ToggleSound)
        .Method("ToggleVibration", &PauseMenu::ToggleVibration)
        .Method("BackToMain", &PauseMenu::BackToMain);
}

void PauseMenu::Awake() {
    // The hold is asked at the start of each frame: the frame after Open stands still.
    timeHold_ = world().AddTimeHold([this] { return open_; });
    if (window) window->SetActive(false);
}

void PauseMenu::OnDestroy() {
    HoldSound(false);
    world().RemoveTimeHold(timeHold_);
}

bool PauseMenu::CanPause() const {
    const GameManager* gm = GameManager::GM();
    return gm && GameManager::isStage && gm->State() == GameState::Play;
}

void PauseMenu::HoldSound(bool hold) {
    if (hold == soundHeld_) return;
    soundHeld_ = hold;
    if (engine::AudioDevice* audio = world().service<engine::AudioDevice>())
        hold ? audio->PauseAll() : audio->ResumeAll();
}

void PauseMenu::Open() {
    if (open_ || !CanPause()) return;
    open_ = true;
    if (window) window->SetActive(true);
    HoldSound(true);
    ShowSettings();
    world().log().Info("game paused");
}

void PauseMenu::Resume() {
    if (!open_) return;
    open_ = false;
    if (window) window->SetActive(false);
    HoldSound(false);
    world().log().Info("game resumed");
}

void PauseMenu::ShowSettings() {
    const SoundManager* sm = SoundManager::Instance();
    if (!sm) return;
    if (soundText) soundText->SetText(sm->isMute ? "SOUND: OFF" : "SOUND: ON");
    if (vibrationText) vibrationText->SetText(sm->noVibrate ? "VIBRATION: OFF" : "VIBRATION: ON");
}

void PauseMenu::ToggleSound() {
    SoundManager* sm = SoundManager::Instance();
    if (!sm) return;
    if (!sm->isMute) sm->StopGameBGM(); // silent from here: the stage's tune too
    sm->SetMute(!sm->isMute);
    if (!sm->isMute && CanPause()) sm->PlayGameBGM();
    if (soundHeld_) HoldSound(false), HoldSound(true); // the restarted tune waits for the resume
    sm->PlayButtonClick();
    ShowSettings();
}

void PauseMenu::ToggleVibration() {
    SoundManager* sm = SoundManager::Instance();
    if (!sm) return;
    sm->SetVibrate(!sm->noVibrate);
    sm->PlayButtonClick();
    ShowSettings();
}

void PauseMenu::BackToMain() {
    Resume();
    GameManager* gm = GameManager::GM();
    if (!gm) return;
    // The settings changed here are saved before the main screen's manager reads the file.
    SaveSystem::SaveInfo(world(), gm->lastOpenedStage, gm->main.get(), gm->skin.get(), gm->car.get(),
                         gm->sound.get(), gm->randStageInfo);
    gm->StartMain();
}

void PauseMenu::Update() {
    const engine::KeyPadState keys = engine::KeyPadOf(world());
    const bool toggle = keys.Pressed(engine::Key::Escape) || keys.Pressed(engine::Key::P) ||
                        keys.Pressed(engine::PadButton::Start);
    if (open_ && (toggle || keys.Pressed(engine::PadButton::B))) {
        Resume();
    } else if (!open_ && toggle && CanPause()) {
        Open();
        if (engine::UiFocus* focus = world().service<engine::UiFocus>()) focus->SetFocus(resumeButton.get());
    }
    if (open_ && !CanPause()) Resume(); // the stage ended or the scene is going
    // The window coming back into focus resumes every sound; the pause holds them still.
    if (engine::AudioDevice* audio = world().service<engine::AudioDevice>();
        audio && soundHeld_ && !audio->paused())
        audio->PauseAll();
    if (pauseButton) pauseButton->SetActive(CanPause() && !open_);
    // In play the keys and pad steer; elsewhere, and in this window, they walk the buttons.
    if (engine::UiFocus* focus = world().service<engine::UiFocus>()) focus->walking = open_ || !CanPause();
}

} // namespace game
