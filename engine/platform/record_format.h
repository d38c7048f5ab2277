#pragma once
// The text of a recorded run: what the run depends on (its options, the content it ran on, the files
// it started from) and, one line per frame, what that frame read (its frame time, the screen, the touch
// list, the keys and the pad). People can read, write and diff it; a replay feeds it back frame by frame.
//
//   haultown recording 1
//   arg --seed                                   the run's options, one per line
//   arg 3
//   ads viewer=user                              the advertising platform's settings
//   content fnv1a64 5f1c0e2a9b3d4c7e 312 1048576  identity of the content folder (files, bytes)
//   file playInfo.fun 0001ff...                  a data file the run started from, in hex
//   screen 1080 1920 0                           width, height (pixels) and dots per inch (0: unknown)
//   frames
//   1 0.016666668
//   2 0.016666668 touch began 0 540 576 0 0 1 0.0166
//   3 0.016666668 touch moved 0 560 576 20 0 1 0.0166 keys 1 1 0 0 0 0
//   stage {"stage":1,...}                        what the run printed, checked by the replay
//   saved playInfo.fun 0123456789abcdef          the data file it left (its hash, or "none")
//   end {"frames":3,...}                         the run's summary (without its wall-clock figures; a bare
//                                                "end" claims nothing for the replay to check)
//
// A frame line is its number (from 1, one more each line), its frame time in seconds, then any of
//   screen W H DPI                               the screen from this frame on
//   touch PHASE ID X Y DX DY TAPS START          one entry of the touch list, in order
//   keys HELD PRESSED PADHELD PADPRESSED SX SY   the key and pad state (absent: nothing held)
// PHASE is began, moved, stationary, ended or canceled; the rest as the touch list and the key and pad
// state hold them. A line counts only once its newline is written: a recording cut off in the middle
// of a line (a crash) replays up to its last whole frame. The end line comes last; nothing follows it.
#include "engine/input/key_pad_state.h"
#include "engine/input/screen.h"
#include "engine/input/touch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int kRecordingVersion = 1;
inline constexpr std::string_view kRecordingMagic = "haultown recording";

struct RecordedFrame {
    float dt = 0; // seconds, as the frame stepped
    Screen screen;
    std::vector<Touch> touches;
    KeyPadState keyPad;
};

struct RecordedFile {
    std::string name;
    std::string bytes;
};

struct RecordingHeader {
    int version = kRecordingVersion;
    std::vector<std::string> args; // the run's options (those a replay takes over)
    std::string ads;               // the advertising settings, as AdSettings::Parse reads them
    std::string contentId;         // see ContentIdentity
    std::vector<RecordedFile> files;
    Screen screen;
};

// What the run said about its end, for the replay to check.
struct RecordedEnd {
    std::vector<std::string> stages; // the stage lines, in order
    std::optional<std::string> summary;
    // Each data file the run left: its name and hash ("none": there was none).
    std::vector<std::pair<std::string, std::string>> saved;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedFrame> frames;
    RecordedEnd end;
};

enum class RecordingStatus {
    Whole,   // every line read, the end included
    CutOff,  // usable up to its last whole frame (no end line, or a last line without its newline)
    Damaged, // refused: see the error
};

struct RecordingRead {
    RecordingStatus status = RecordingStatus::Damaged;
    Recording recording;
    std::string message; // why it is cut off or damaged (with the line and frame)
    int line = 0;        // the line (from 1) where it broke or was cut off; 0 when whole
};

// Reads a recording's text; never throws.
RecordingRead ParseRecording(std::string_view text);

// The header's lines, through the "frames" line.
std::string FormatHeader(const RecordingHeader& h);
// One frame's line, with its newline. The screen is written when it differs from previous's.
std::string FormatFrame(long long number, const RecordedFrame& f, const Screen& previous);
// The lines of the run's end.
std::string FormatStage(const std::string& stageLine);
std::string FormatEnd(const RecordedEnd& end);

std::string HexBytes(std::string_view bytes);
std::optional<std::string> BytesFromHex(std::string_view hex);

} // namespace engine
