#pragma once
// The new-skin popup, shown on top of the current window whenever a skin is opened: it plays the reward
// jingle and shows the skin turning on the turntable until the player presses OK.
#include "game/ui/generic_window.h"

namespace game {

class Wind2_rewardpopup : public GenericWindow {
public:
    void Open() override;
    void Close() override { GenericWindow::Close(); }
    // The popup's button: click sound, then the popup closes (the stage rewards wait for exactly that).
    void OK();

    static void Reflect(engine::TypeBuilder<Wind2_rewardpopup>& t);
};

} // namespace game
