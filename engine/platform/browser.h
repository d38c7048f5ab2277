#pragma once
// The game as a web page: the browser owns the frame loop (one frame per animation frame, the page
// stays responsive in between) and the data folder lives in the browser's storage (IndexedDB), written
// through after each save. On the desktop these do nothing or run a plain loop.
#include <functional>

namespace engine {

// Whether this build runs in a browser.
constexpr bool InBrowser() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

// Calls frame() once per animation frame until it returns false, then ended(). In a browser it never
// returns: the caller's stack is left as it stands (its objects stay alive, no destructor runs) and the
// page calls frame() from then on; on the desktop it loops and returns after ended().
void RunEachBrowserFrame(std::function<bool()> frame, std::function<void()> ended);

// Tells the page that the game has ended with this exit code (the page's Module.gameState reads
// "ended <code>"); nothing on the desktop.
void ShowExitOnPage(int code);

// Whether the page is hidden (its tab in the background, the phone's screen off); false on the desktop.
bool PageHidden();

// Milliseconds since the page began to load (0 on the desktop).
double PageMilliseconds();

// Writes the data folder through to the browser's storage; a failure shows on the page's console.
// Nothing to do on the desktop, where files reach the disk as they are written.
void PersistDataFolder();

} // namespace engine
