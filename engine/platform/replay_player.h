#pragma once
// Plays a recording back (engine/platform/record_format.h): before each frame it hands the facilities
// the recorded screen, touch list, keys and pad, and gives the frame loop the recorded frame time, so
// that the game reads exactly what it read when the run was recorded, in a window or headless.
#include "engine/platform/headless.h"
#include "engine/platform/record_format.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {

struct ShellFacilities;
class World;

class Replayer {
public:
    explicit Replayer(Recording recording) : recording_(std::move(recording)) {}

    // Hands the next frame's input to the facilities and returns its frame time; nothing once every
    // frame has played.
    std::optional<float> Next(ShellFacilities& facilities);

    const Recording& recording() const { return recording_; }
    long long played() const { return next_; }
    long long frames() const { return static_cast<long long>(recording_.frames.size()); }

private:
    Recording recording_;
    long long next_ = 0;
};

// Steps the world through the recording's frames, headless, until they run out or stop() (asked after
// every frame) says so.
RunSummary RunReplay(World& world, Replayer& replayer, ShellFacilities& facilities,
                     const std::function<bool()>& stop = {});

// Reads a recording from a file: the read's status, with the file's own trouble (missing, unreadable)
// reported as damage.
RecordingRead ReadRecordingFile(const std::string& path);

} // namespace engine
