#pragma once
// Writes a run to a recording as it goes (engine/platform/record_format.h): the head when it opens, then
// at the end of every frame that frame's line, flushed at once, so that a run that crashes leaves every
// frame up to its last; the end lines when the run ends.
#include "engine/platform/record_format.h"

#include <cstdio>
#include <string>

namespace engine {

class World;

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates (or replaces) the file and writes the head; false with err when it cannot.
    bool Open(const std::string& path, const RecordingHeader& head, std::string& err);
    // Records every frame of world from now on (its frame time, screen, touch list, keys and pad).
    // The world must outlive this object.
    void Attach(World& world);
    void Detach();

    // A stage line the run printed (the replay prints it again and compares).
    void Stage(const std::string& line);
    // Writes the end lines and closes the file.
    void End(const RecordedEnd& end);

    long long frames() const { return frames_; }
    bool failed() const { return failed_; }
    const std::string& path() const { return path_; }

private:
    void WriteFrame();
    void Write(const std::string& text);

    std::FILE* file_ = nullptr;
    std::string path_;
    World* world_ = nullptr;
    int systemId_ = 0;
    long long frames_ = 0;
    Screen screen_; // the screen as the last line left it
    bool failed_ = false;
};

} // namespace engine
