#pragma once
// The game in a window: an SDL2 window (portrait 720×1280, resizable, high-DPI) with an OpenGL 3.3 core
// (or ES 3.0) context, the shell's facilities on the world, and the frame loop that follows the
// display's refresh (held to it by the shell where the driver's swap does not wait; never more than a
// frame ahead of the screen). Losing focus or being minimised pauses the game (no frame time passes,
// sound holds); closing the window ends the loop, and so do the run's own limits (--frames, --seconds).
#include "engine/platform/options.h"
#include "engine/platform/shell_options.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class World;
struct ShellFacilities;

class WindowShell {
public:
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1280;

    WindowShell();
    ~WindowShell();
    WindowShell(const WindowShell&) = delete;
    WindowShell& operator=(const WindowShell&) = delete;

    // Opens the window and attaches the facilities to world (which must outlive the shell); false with
    // a one-line reason (no display, no OpenGL 3.3) in err. Of run it takes how far to go (--frames,
    // --seconds) and the frame time (--dt: every frame steps it; otherwise the real time between frames).
    bool Open(World& world, const RunOptions& run, const ShellOptions& shell, std::string& err);
    // Runs frames until the window closes, the screenshot is written, the run's limits are reached or
    // stop() (asked after every frame) says so; then ended(), given the shell's exit code, does the end
    // of the run and returns the process's exit code (without it, the shell's code stands). Run returns
    // that code; in a browser it never returns (the page runs the frames, then ended(), and shows the code).
    int Run(std::function<bool()> stop = {}, std::function<int(int)> ended = {});
    // One pass of the loop: the platform's events, then a frame unless the game is paused (then it
    // waits a little for events instead). False once the window has closed, the screenshot is done or
    // the run has gone as far as asked.
    bool Frame();
    bool paused() const;
    long long frames() const;
    // The display's refresh period the frames are held to, in seconds.
    double displayPeriod() const;
    // The run's clock so far: the sum of the frames' times, advertisements included.
    double runSeconds() const;
    // A replay: each frame asks source for its frame time instead of the clock (source hands the frame
    // its input meanwhile); nothing from source ends the run. Set before Run.
    void SetFrameSource(std::function<std::optional<float>(ShellFacilities&)> source);
    // The facilities on the world (once open).
    ShellFacilities* facilities();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
