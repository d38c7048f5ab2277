/*
 * Switches between windows found by their identifier's position in a list. Open replaces the
 * current window, while PopupWindow opens one and leaves the current window alone.
 */
#include "game/ui/window_manager.h"

#include "game/ui/fade_in_out.h"

namespace game {

void WindowManager::Reflect(engine::TypeBuilder<WindowManager>& t) {
    t.Field("fade", &WindowManager::fade)
        .Field("windows", &WindowManager::windows)
        .Field("defaultWindowId", &WindowManager::defaultWindowId)
        .Field("isAddtiveOpen", &WindowManager::isAddtiveOpen);
}

void WindowManager::Init() {
    // Hidden directly through SetActive, so the windows' own Close is not called here.
    for (auto& w : windows)
        if (w) w->gameObject().SetActive(false);
    currentWindowId = defaultWindowId;
    if (GenericWindow* w = GetWindow(currentWindowId)) w->Open();
}

GenericWindow* WindowManager::GetWindow(Windows id) const {
    // A negative identifier becomes a huge unsigned index, so the one bound check below catches it
    // too.
    size_t i = static_cast<size_t>(id);
    if (i >= windows.size() || !windows[i]) {
        world().log().Error(
            engine::Cat("WindowManager: no window ", kWindowsNames[i < 7 ? i : 0].name, " in the scene"));
        return nullptr;
    }
    return windows[i].get();
}

GenericWindow* WindowManager::Open(Windows id) {
    if (GenericWindow* cur = GetWindow(currentWindowId)) cur->Close();
    // Moved even when id has no window; the next Open then finds nothing to close.
    currentWindowId = id;
    GenericWindow* w = GetWindow(id);
    if (w) w->Open();
    return w;
}

GenericWindow* WindowManager::PopupWindow(Windows id) {
    // currentWindowId stays as it was, so a later Open closes the window beneath the popup.
    additiveWindowId = id;
    isAddtiveOpen = true;
    GenericWindow* w = GetWindow(id);
    if (w) w->Open();
    return w;
}

} // namespace game
