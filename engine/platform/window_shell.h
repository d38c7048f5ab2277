#pragma once
// The game in a window: an SDL2 window (portrait 720×1280, resizable, high-DPI) with an OpenGL 3.3 core
// (or ES 3.0) context, the shell's facilities on the world, and the frame loop that follows the
// display's refresh. Losing focus or being minimised pauses the game (no frame time passes, sound
// holds); closing the window ends the loop.
#include "engine/platform/options.h"
#include "engine/platform/shell_options.h"

#include <memory>
#include <string>

namespace engine {

class World;

class WindowShell {
public:
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1280;

    WindowShell();
    ~WindowShell();
    WindowShell(const WindowShell&) = delete;
    WindowShell& operator=(const WindowShell&) = delete;

    // Opens the window and attaches the facilities to world (which must outlive the shell); false with
    // a one-line reason (no display, no OpenGL 3.3) in err.
    bool Open(World& world, const RunOptions& run, const ShellOptions& shell, std::string& err);
    // Runs frames until the window closes (or the screenshot is written); the process's exit code.
    int Run();
    // One pass of the loop: the platform's events, then a frame unless the game is paused (then it
    // waits a little for events instead). False once the window has closed or the screenshot is done.
    bool Frame();
    bool paused() const;
    long long frames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
