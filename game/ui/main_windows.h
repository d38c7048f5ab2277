#pragma once
// The window between stages: diamonds, swipe to play, the storage buttons and the settings toggles.
#include "game/ui/generic_window.h"
#include "game/ui/open_window_button.h"

namespace game {

class MainWindows : public GenericWindow {
public:
    engine::Ref<OpenWindowButton> characterSkin;
    engine::Ref<OpenWindowButton> carSkin;

    void Init(bool isNewSkin, bool isNewCarSkin) {
        if (characterSkin) characterSkin->HaveNewItem(isNewSkin);
        if (carSkin) carSkin->HaveNewItem(isNewCarSkin);
    }

    static void Reflect(engine::TypeBuilder<MainWindows>& t) {
        t.Base<GenericWindow>()
            .Field("characterSkin", &MainWindows::characterSkin)
            .Field("carSkin", &MainWindows::carSkin);
    }
};

} // namespace game
