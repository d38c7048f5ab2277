#pragma once
// The result screens and the new-skin popup.
#include "game/ui/generic_window.h"

namespace game {

class Win1Window : public GenericWindow {
public:
    int finalScore = 0;
    static void Reflect(engine::TypeBuilder<Win1Window>& t) { t.Base<GenericWindow>(); }
};

class DeafeatWindow : public GenericWindow {
public:
    static void Reflect(engine::TypeBuilder<DeafeatWindow>& t) { t.Base<GenericWindow>(); }
};

class Wind2_rewardpopup : public GenericWindow {
public:
    static void Reflect(engine::TypeBuilder<Wind2_rewardpopup>& t) { t.Base<GenericWindow>(); }
};

} // namespace game
