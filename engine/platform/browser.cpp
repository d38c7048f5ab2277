#include "engine/platform/browser.h"

#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

EM_JS(void, PageGameEnded, (int code), {
    Module.gameState = 'ended ' + code;
    console.log('page: the game ended with exit code ' + code);
});

EM_JS(int, PageIsHidden, (), { return document.hidden ? 1 : 0; });

// The page's script keeps one write in flight at a time (see web/haultown_pre.js).
EM_JS(void, PagePersistDataFolder, (), {
    if (Module.persistDataFolder) Module.persistDataFolder();
});
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
namespace {
struct BrowserLoop {
    std::function<bool()> frame;
    std::function<void()> ended;
};

void BrowserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    std::unique_ptr<BrowserLoop> done(loop);
    if (done->ended) done->ended();
}
} // namespace

void RunEachBrowserFrame(std::function<bool()> frame, std::function<void()> ended) {
    auto* loop = new BrowserLoop{std::move(frame), std::move(ended)};
    // 0 frames a second: the browser's animation frames, which follow the display and stop while the
    // page is hidden. Not an endless loop: this leaves the caller (keeping its stack) and the page calls
    // BrowserFrame from then on.
    emscripten_set_main_loop_arg(&BrowserFrame, loop, 0, 1);
}

void ShowExitOnPage(int code) {
    PageGameEnded(code);
}

bool PageHidden() {
    return PageIsHidden() != 0;
}

double PageMilliseconds() {
    return emscripten_get_now();
}

void PersistDataFolder() {
    PagePersistDataFolder();
}
#else
void RunEachBrowserFrame(std::function<bool()> frame, std::function<void()> ended) {
    while (frame()) {
    }
    if (ended) ended();
}

void ShowExitOnPage(int) {}

bool PageHidden() {
    return false;
}

double PageMilliseconds() {
    return 0;
}

void PersistDataFolder() {}
#endif

} // namespace engine
