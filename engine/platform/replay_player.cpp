/*
 * Feeds recorded frames back into a world. Next puts one frame's input into the facilities and
 * returns its time, RunReplay steps the world with that time and sums up the run, and
 * ReadRecordingFile loads the text that the parser turns into a recording.
 */
#include "engine/platform/replay_player.h"

#include "engine/core/world.h"
#include "engine/platform/shell_facilities.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

std::optional<float> Replayer::Next(ShellFacilities& facilities) {
    if (next_ >= frames()) return std::nullopt;
    RecordedFrame& f = recording_.frames[static_cast<size_t>(next_++)];
    facilities.screen = f.screen;
    facilities.touch.SetDpi(UsableDpi(f.screen.dpi, f.screen.height));
    // The touch list is moved out, so a frame plays once and its touches must not be read from
    // recording() afterwards.
    facilities.touch.Inject(std::move(f.touches));
    facilities.keyPad.Inject(f.keyPad);
    return f.dt;
}

RunSummary RunReplay(World& world, Replayer& replayer, ShellFacilities& facilities,
                     const std::function<bool()>& stop) {
    auto start = std::chrono::steady_clock::now();
    RunSummary s;
    double simulated = 0;
    // The loop tests whether a time is present, not its value: a recorded time of 0 still steps a
    // frame.
    while (std::optional<float> dt = replayer.Next(facilities)) {
        world.Step(*dt);
        // Adds what the world really stepped, which can be less than dt because it caps a long
        // frame.
        simulated += world.unscaledDeltaTime();
        s.frames++;
        if (stop && stop()) break;
    }
    s.seconds = simulated;
    s.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    s.peakRssKb = PeakRssKb();
    s.scenes = world.loadedSceneNames();
    s.warnings = world.log().count(LogLevel::Warning);
    s.errors = world.log().count(LogLevel::Error);
    return s;
}

RecordingRead ReadRecordingFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        RecordingRead r;
        r.message = "cannot read " + path + ": " + std::strerror(errno);
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseRecording(text.str());
}

} // namespace engine
