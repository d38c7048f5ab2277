#pragma once
// The result screens (win: the diamond reward with its count-up and the x3 offer; defeat: retry or
// leave). The new-skin popup is in reward_popup.h.
#include "game/ui/generic_window.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class PopUpButton;
class StageReward;

// The integer part (toward zero) of start + (end - start) * t, t clamped to [0, 1], in 32-bit floats.
int CountUpValue(int start, int end, float t);

class Win1Window : public GenericWindow {
public:
    engine::Ref<PopUpButton> pop;
    engine::Ref<engine::Text> diamondTxt;
    engine::Ref<engine::Text> rewardTxt;
    int finalScore = 0; // the stage's base reward; the tripling raises it to three times that
    engine::Ref<StageReward> reward;
    engine::Ref<engine::Button> rewardBut;

    // Credits the base reward (counting up on screen), opens the stage's skins and saves the advance.
    void Open() override;
    void Close() override { GenericWindow::Close(); }

    void GetX3();
    void Skip();
    void GoMain();

    static void Reflect(engine::TypeBuilder<Win1Window>& t);

private:
    engine::Routine CoDiaChange(int start, int end);
    engine::Routine CoRewardTextChange();
    engine::Routine WaitRewardAD();
};

class DeafeatWindow : public GenericWindow {
public:
    engine::Ref<engine::Text> diamondTxt;

    void Open() override;
    void Close() override { GenericWindow::Close(); }

    void Continue();
    void NoThanks();

    static void Reflect(engine::TypeBuilder<DeafeatWindow>& t);

private:
    engine::Routine WaitRewardAD();
};

} // namespace game
