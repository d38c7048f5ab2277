/*
 * Turns a running world into lines of text in a file. Attach registers a system that gathers each
 * frame's input, and every line goes through Write, which does nothing without an open file or
 * after the first failure. Open must come before the frames, as it also stores the screen that the
 * first frame line is formatted against.
 */
#include "engine/platform/record_writer.h"

#include "engine/core/world.h"
#include "engine/input/key_pad_input.h"
#include "engine/input/touch_input.h"

#include <cerrno>
#include <cstring>

namespace engine {

Recorder::~Recorder() {
    Detach();
    if (file_) std::fclose(file_);
}

bool Recorder::Open(const std::string& path, const RecordingHeader& head, std::string& err) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        err = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    screen_ = head.screen;
    Write(FormatHeader(head));
    if (failed_) err = "cannot write the recording " + path + ": " + std::strerror(errno);
    return !failed_;
}

void Recorder::Attach(World& world) {
    Detach();
    world_ = &world;
    // At the frame's end: everything it read is known by then.
    systemId_ = world.AddSystem(Phase::AfterLateUpdate, [this] { WriteFrame(); });
}

void Recorder::Detach() {
    if (!world_) return;
    world_->RemoveSystem(systemId_);
    world_ = nullptr;
}

void Recorder::Write(const std::string& text) {
    if (!file_ || failed_) return;
    // A short write or a failed flush ends the recording for good, so no later line can follow a
    // gap.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        failed_ = true;
        if (world_)
            world_->log().Warning(Cat("recording: cannot write ", path_, " (", std::strerror(errno),
                                      "); the recording stops at frame ", frames_));
    }
}

void Recorder::WriteFrame() {
    if (!world_ || failed_) return;
    RecordedFrame f;
    f.dt = world_->unscaledDeltaTime();
    f.screen = ScreenOf(*world_);
    std::span<const Touch> touches = Touches(*world_);
    f.touches.assign(touches.begin(), touches.end());
    f.keyPad = KeyPadOf(*world_);
    // The count goes up before the write, so a warning names the frame that failed. screen_ still
    // holds the previous frame's screen here and moves on only afterwards.
    Write(FormatFrame(++frames_, f, screen_));
    screen_ = f.screen;
}

void Recorder::Stage(const std::string& line) {
    Write(FormatStage(line));
}

void Recorder::End(const RecordedEnd& end) {
    // Detached first, so that no frame line can follow the end lines.
    Detach();
    Write(FormatEnd(end));
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

} // namespace engine
