#pragma once
// The window between stages: diamonds, the stage to play next, swipe right to play, the storage buttons
// and the settings toggles.
#include "game/ui/generic_window.h"
#include "game/ui/open_window_button.h"

#include <string>

namespace engine {
class Text;
}

namespace game {

class MultiTouch;

class MainWindows : public GenericWindow {
public:
    engine::Ref<MultiTouch> mt; // none: the one on the main camera
    engine::Ref<engine::Text> diamondTxt;
    engine::Ref<OpenWindowButton> characterSkin;
    engine::Ref<OpenWindowButton> carSkin;
    engine::Ref<engine::Text> stageTxt; // "Stage N": the stage a swipe starts

    // The storage buttons' badges, from the save file.
    void Init(bool isNewSkin, bool isNewCarSkin);
    void Open() override;
    // While shown: a swipe to the right starts the current stage.
    void Update() override;

    void OpenSkinStorage();
    void OpenCarSkinStorage();
    void SetMute(bool isMute);
    void SetVibrate(bool noVibrate); // true: vibration off

    // Bindable, and do nothing: the main screen has no stage choice.
    void BackStage() {}
    void NextStage() {}
    void BackFiveStage() {}
    void NextFiveStage() {}
    void DetermineButtonOnOff() {}
    void MakeText() {}

    // What the stage label reads for a stage number.
    static std::string StageLabel(int stage);

    static void Reflect(engine::TypeBuilder<MainWindows>& t);

private:
    bool lookedUpTouch_ = false;
};

} // namespace game
