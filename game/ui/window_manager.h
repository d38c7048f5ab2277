#pragma once
// Keeps the windows of the "Game" scene, exactly one current window, an optional popup on top, and the
// full-screen fade.
#include "game/ui/generic_window.h"
#include "game/ui/windows.h"

namespace game {

class FadeInOut;

class WindowManager : public engine::Component {
public:
    engine::Ref<FadeInOut> fade;
    std::vector<engine::Ref<GenericWindow>> windows;
    Windows defaultWindowId = Windows::Main;
    bool isAddtiveOpen = false;
    static inline engine::Ref<WindowManager> instance;

    static WindowManager* Instance() { return instance.get(); }
    void Awake() override { instance = this; }

    // Hides every window and opens the default one.
    void Init();
    GenericWindow* GetWindow(Windows id) const;
    // Closes the current window and opens id (opening the current one again closes and reopens it).
    GenericWindow* Open(Windows id);
    // Opens id on top of the current window.
    GenericWindow* PopupWindow(Windows id);
    Windows currentWindow() const { return currentWindowId; }
    Windows additiveWindow() const { return additiveWindowId; }

    static void Reflect(engine::TypeBuilder<WindowManager>& t);

private:
    Windows currentWindowId = Windows::Win;
    Windows additiveWindowId = Windows::Win;
};

} // namespace game
