#pragma once
// A run of the game in a window for the benchmarks: the session with the bot, the window shell stepping
// a fixed 1/60 s per frame as fast as the machine goes (or paced by the real clock), and the per-frame
// bookkeeping of bench/game/stage_run.h with the frame's draw calls.
#include "bench/game/stage_run.h"
#include "engine/platform/window_shell.h"
#include "engine/render/render_world.h"
#include "game/session.h"

#include <chrono>
#include <cstdlib>
#include <memory>

namespace bench {

// With no display the offscreen driver still gives a real GL context; with no sound device the dummy
// driver keeps the mixer's time. A display or driver the caller set is used as it is.
inline void ChooseSdlDrivers() {
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (unset("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
}

struct WindowRun {
    std::unique_ptr<game::GameSession> session;
    std::unique_ptr<engine::WindowShell> shell;

    // Configures the session (the bot plays when bot is set; advertisements count game time and are
    // watched to the end, as in a headless run) and opens the window; false with err set.
    bool Open(const std::filesystem::path& dataDir, bool bot, bool fixedStep, std::string& err) {
        ChooseSdlDrivers();
        ResetGameStatics();
        engine::RunOptions opts;
        opts.quiet = true;
        opts.bot = bot;
        opts.stages = bot ? std::optional<int>(1) : std::nullopt;
        opts.dataDir = dataDir.string();
        opts.ads = "clock=game,viewer=watch";
        session = std::make_unique<game::GameSession>();
        if (!session->Configure(opts, nullptr, err)) return false;
        session->world().log().SetSink([](engine::LogLevel, std::string_view) {});
        engine::ShellOptions so;
        so.fixedStep = fixedStep;
        shell = std::make_unique<engine::WindowShell>();
        return shell->Open(session->world(), opts, so, err);
    }

    // One frame of the shell (events, step, drawing, swap) booked into r; false once the window closed.
    bool Frame(StageRun& r) {
        const FrameKind kind = KindOfNextFrame();
        auto t0 = std::chrono::steady_clock::now();
        bool open = shell->Frame();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        engine::World& w = session->world();
        engine::RenderWorld* rw = w.service<engine::RenderWorld>();
        CountFrame(r, kind, ms, w.deltaTime(), rw ? rw->lastStats().drawCalls : -1);
        return open;
    }

    // The shell goes before the session: it detaches its facilities from the session's world.
    void Close() {
        shell.reset();
        session.reset();
        ResetGameStatics();
    }
    ~WindowRun() { Close(); }
};

} // namespace bench
