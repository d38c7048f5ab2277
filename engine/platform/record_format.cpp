/*
 * Writes and reads the line-based text of a recorded run. The Format functions return finished
 * lines to be joined in order: the head, the frames with stage lines among them, then the end.
 * ParseRecording takes the text line by line through three states, before the magic line, in the
 * head and after "frames", and hands frame lines to ReadFrame. Writer and reader both carry the
 * current screen along, so a frame line names it only when it changes. ReadScreen and ReadFrame
 * return a reason in words, empty for success, to which ParseRecording adds the line number.
 */
#include "engine/platform/record_format.h"

#include "engine/core/from_chars.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Frame times a recording may hold, in seconds (the frame loop cuts longer ones anyway).
constexpr float kMaxRecordedFrameSeconds = 10;
// This is 32768, the figure that the message in ReadScreen spells out.
constexpr int kMaxScreenPixels = 1 << 15;

std::string Number(double v) {
    char buf[32];
    auto r = engine::ToChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
// Floats have their own overload so that ToChars gets them unwidened; as a double the same value
// would need more digits to write.
std::string Number(float v) {
    char buf[32];
    auto r = engine::ToChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Succeeds only if the number takes up the whole word, and for floating types only if it is
// finite, so no NaN from a recording gets past the range checks or into a replay.
template <class T>
bool Parse(std::string_view s, T& out) {
    auto r = engine::FromChars(s.data(), s.data() + s.size(), out);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

// The words of a line, split at spaces.
std::vector<std::string_view> Words(std::string_view line) {
    // Runs of spaces count as one and no empty word is produced, so "file a " gives two words;
    // ParseRecording relies on that for empty files. The views point into line's text and last
    // only as long as it does.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ')
            ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// What follows "keyword " on a line (the whole rest, spaces included).
std::string_view Rest(std::string_view line, std::string_view keyword) {
    // The line must already have passed StartsWithWord for this keyword. Just one space is
    // dropped, so further ones stay part of the value, and both "ads" and "ads " give an empty
    // rest.
    return line.size() > keyword.size() ? line.substr(keyword.size() + 1) : std::string_view();
}

bool StartsWithWord(std::string_view line, std::string_view word) {
    // The look at the next character keeps "ended" from passing for "end".
    return line.starts_with(word) && (line.size() == word.size() || line[word.size()] == ' ');
}

// The words must stay the same as in PhaseWord, or frames written by FormatFrame would be refused
// on reading.
std::optional<TouchPhase> PhaseNamed(std::string_view w) {
    static constexpr std::pair<std::string_view, TouchPhase> kNames[] = {
        {"began", TouchPhase::Began},
        {"moved", TouchPhase::Moved},
        {"stationary", TouchPhase::Stationary},
        {"ended", TouchPhase::Ended},
        {"canceled", TouchPhase::Canceled}};
    for (auto& [name, phase] : kNames)
        if (w == name) return phase;
    return std::nullopt;
}
std::string_view PhaseWord(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Stationary:
        return "stationary";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Canceled:
        return "canceled";
    }
    // Reached only by a value outside the cases above. PhaseNamed does not know this word, so a
    // frame line holding it would be refused.
    return "?";
}

std::string ScreenWords(const Screen& s) {
    return std::to_string(s.width) + " " + std::to_string(s.height) + " " + Number(s.dpi);
}

// Reads "W H DPI" from words[at..]; the reason when they are not a screen.
std::string ReadScreen(const std::vector<std::string_view>& w, size_t at, Screen& out) {
    // Checked before any word is read, as at may point past the end of the list. When a reason is
    // returned out may be partly filled, so callers have to give up on it.
    if (at + 3 > w.size()) return "a screen needs a width, a height and dots per inch";
    if (!Parse(w[at], out.width) || !Parse(w[at + 1], out.height) || out.width < 1 || out.height < 1 ||
        out.width > kMaxScreenPixels || out.height > kMaxScreenPixels)
        return "the screen's size is not two whole numbers of pixels from 1 to 32768";
    if (!Parse(w[at + 2], out.dpi)) return "the screen's dots per inch are not a number";
    return {};
}

bool SameScreen(const Screen& a, const Screen& b) {
    // Exact comparison, dpi included: a difference ignored here would not be written by
    // FormatFrame, and the replay would run on the older screen.
    return a.width == b.width && a.height == b.height && a.dpi == b.dpi;
}

// Reads a frame line into f; the reason when it is not one.
std::string ReadFrame(std::string_view line, long long expected, RecordedFrame& f) {
    // ParseRecording passes only lines that start with a digit, so there is at least one word and
    // w[0] exists.
    std::vector<std::string_view> w = Words(line);
    long long number = 0;
    if (!Parse(w[0], number)) return "the frame number \"" + std::string(w[0]) + "\" is not a whole number";
    if (number != expected)
        return "frame " + std::to_string(number) + " where frame " + std::to_string(expected) +
               " should come (a line lost or out of order)";
    if (w.size() < 2 || !Parse(w[1], f.dt) || f.dt < 0 || f.dt > kMaxRecordedFrameSeconds)
        return "the frame time is missing or not a number of seconds from 0 to 10";
    bool sawKeys = false;
    // Parts may come in any order. Each branch checks that its words are there before reading
    // them, then moves i past the keyword and its values: 1 + 3 words for a screen, 1 + 8 for a
    // touch, 1 + 6 for the keys. A new value in a part changes both its check and its step.
    for (size_t i = 2; i < w.size();) {
        if (w[i] == "screen") {
            if (std::string e = ReadScreen(w, i + 1, f.screen); !e.empty()) return e;
            i += 4;
        } else if (w[i] == "touch") {
            if (i + 9 > w.size()) return "a touch needs a phase, id, x, y, dx, dy, tap count and start time";
            Touch t;
            std::optional<TouchPhase> phase = PhaseNamed(w[i + 1]);
            if (!phase) return "\"" + std::string(w[i + 1]) + "\" is not a touch phase";
            t.phase = *phase;
            if (!Parse(w[i + 2], t.fingerId) || t.fingerId < 0) return "a touch's id is not a whole number";
            if (!Parse(w[i + 3], t.position.x) || !Parse(w[i + 4], t.position.y) ||
                !Parse(w[i + 5], t.deltaPosition.x) || !Parse(w[i + 6], t.deltaPosition.y))
                return "a touch's position or movement is not a number";
            if (!Parse(w[i + 7], t.tapCount) || t.tapCount < 0) return "a touch's tap count is not a count";
            if (!Parse(w[i + 8], t.startTime)) return "a touch's start time is not a number";
            f.touches.push_back(t);
            i += 9;
        } else if (w[i] == "keys") {
            // Touches add up in a list, but a frame has a single key and pad state, so a second
            // one would overwrite the first.
            if (sawKeys) return "two key and pad states in one frame";
            sawKeys = true;
            if (i + 7 > w.size()) return "the keys need six numbers";
            KeyPadState& k = f.keyPad;
            if (!Parse(w[i + 1], k.keysHeld) || !Parse(w[i + 2], k.keysPressed) ||
                !Parse(w[i + 3], k.padHeld) || !Parse(w[i + 4], k.padPressed) || !Parse(w[i + 5], k.stickX) ||
                !Parse(w[i + 6], k.stickY))
                return "the keys are not six whole numbers in their ranges";
            i += 7;
        } else {
            return "\"" + std::string(w[i]) + "\" is not part of a frame";
        }
    }
    return {};
}
} // namespace

std::string HexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Taking each byte as unsigned keeps c >> 4 within 0 to 15; a negative char would index
    // outside kDigits. The byte 0x1f comes out as "1f".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::optional<std::string> BytesFromHex(std::string_view hex) {
    // Two digits make one byte, so an odd length cannot be right. It also guarantees that hex[i +
    // 1] exists in the loop below. Empty input gives an empty string, not nullopt.
    if (hex.size() % 2) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "1f" hi is 1 and lo is 15, which makes 1 * 16 + 15 = 31. Capital digits are read as
        // well, though HexBytes writes small ones.
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Nothing is escaped, so no text in the header may contain a newline, and no file name may contain
// a space, since ParseRecording splits file lines into words. The magic line has to come first and
// "frames" last.
std::string FormatHeader(const RecordingHeader& h) {
    std::string s = std::string(kRecordingMagic) + " " + std::to_string(h.version) + "\n";
    for (const std::string& a : h.args)
        s += "arg " + a + "\n";
    s += "ads " + h.ads + "\n";
    s += "content " + h.contentId + "\n";
    for (const RecordedFile& f : h.files)
        s += "file " + f.name + " " + HexBytes(f.bytes) + "\n";
    s += "screen " + ScreenWords(h.screen) + "\n";
    s += "frames\n";
    return s;
}

// previous has to be the screen in force after the frame before, or the header's screen for the
// first frame, because ParseRecording fills in a missing screen from there. number has to start at
// 1 and grow by one, or ReadFrame refuses the line.
std::string FormatFrame(long long number, const RecordedFrame& f, const Screen& previous) {
    std::string s = std::to_string(number) + " " + Number(f.dt);
    if (!SameScreen(f.screen, previous)) s += " screen " + ScreenWords(f.screen);
    for (const Touch& t : f.touches) {
        s += " touch ";
        s += PhaseWord(t.phase);
        s += " " + std::to_string(t.fingerId) + " " + Number(t.position.x) + " " + Number(t.position.y) +
             " " + Number(t.deltaPosition.x) + " " + Number(t.deltaPosition.y) + " " +
             std::to_string(t.tapCount) + " " + Number(t.startTime);
    }
    // A state equal to a default KeyPadState is left out; on reading, a frame without this part
    // keeps that same default.
    if (const KeyPadState& k = f.keyPad; !(k == KeyPadState{}))
        s += " keys " + std::to_string(k.keysHeld) + " " + std::to_string(k.keysPressed) + " " +
             std::to_string(k.padHeld) + " " + std::to_string(k.padPressed) + " " + std::to_string(k.stickX) +
             " " + std::to_string(k.stickY);
    return s + "\n";
}

std::string FormatStage(const std::string& stageLine) {
    return "stage " + stageLine + "\n";
}

std::string FormatEnd(const RecordedEnd& end) {
    // The end line comes last: a recording that has it is whole.
    std::string s;
    // end.stages is not written here: those lines go through FormatStage. The saved lines have to
    // come before the end line, since ParseRecording accepts no content after it.
    for (const auto& [name, id] : end.saved)
        s += "saved " + name + " " + id + "\n";
    return s + "end " + end.summary.value_or("{}") + "\n";
}

// Whatever the status, the frames read before the stop are in the result's recording, so the
// caller has to look at the status before using them. Damaged means that a line broke the rules or
// the text ended before "frames"; CutOff means that the lines read were good but the ending is
// missing.
RecordingRead ParseRecording(std::string_view text) {
    RecordingRead out;
    Recording& rec = out.recording;
    int lineNo = 0;
    bool inFrames = false, sawMagic = false, sawEnd = false;
    Screen screen;
    // Fills in the result and returns a copy of it, so that callers can write return fail(...).
    // The frame it names is the next one expected: with 3 frames read, the message says frame 4.
    auto fail = [&](const std::string& why) {
        out.status = RecordingStatus::Damaged;
        out.line = lineNo;
        out.message = "line " + std::to_string(lineNo) +
                      (inFrames ? " (frame " + std::to_string(rec.frames.size() + 1) + ")" : "") + ": " + why;
        return out;
    };
    if (text.empty()) {
        // The loop below would not run at all for empty text and would leave lineNo at 0, while
        // lines count from 1.
        lineNo = 1;
        return fail("the file is empty");
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        ++lineNo;
        if (nl == std::string_view::npos) {
            // The last line never got its newline: the run stopped while writing it.
            if (!inFrames) return fail("the recording stops before its first frame");
            // The unfinished line is dropped even if it would read well: a frame time of 0.0166
            // cut to 0.01 is still a number. The same goes for an end line that lacks its newline.
            out.status = RecordingStatus::CutOff;
            out.line = lineNo;
            out.message =
                "the recording is cut off in line " + std::to_string(lineNo) + " (as after a crash)";
            return out;
        }
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // Lets a file saved with CR LF line ends read the same.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!sawMagic) {
            std::vector<std::string_view> w = Words(line);
            int version = 0;
            // The magic is two words, so with the version the line must have exactly three. This
            // test comes before the skipping of blank and "#" lines, so neither may stand above
            // the magic line.
            if (w.size() != 3 || std::string(w[0]) + " " + std::string(w[1]) != kRecordingMagic ||
                !Parse(w[2], version))
                return fail("not a recording of this game (it starts \"" + std::string(line.substr(0, 40)) +
                            "\")");
            if (version < 1 || version > kRecordingVersion)
                return fail("a recording of version " + std::to_string(version) +
                            "; this game reads version " + std::to_string(kRecordingVersion));
            rec.header.version = version;
            sawMagic = true;
            continue;
        }
        // Skipped lines still count in lineNo, so messages point at the right place in the file.
        // As this comes before the check for sawEnd, blank and "#" lines may also follow the end
        // line.
        if (line.empty() || line.starts_with('#')) continue;
        if (!inFrames) {
            RecordingHeader& h = rec.header;
            // Head lines may come in any order, and a missing one leaves its field at the default.
            // Only args and files gather repeated lines; for the others the last one counts.
            if (StartsWithWord(line, "arg")) {
                h.args.emplace_back(Rest(line, "arg"));
            } else if (StartsWithWord(line, "ads")) {
                h.ads = std::string(Rest(line, "ads"));
            } else if (StartsWithWord(line, "content")) {
                h.contentId = std::string(Rest(line, "content"));
            } else if (StartsWithWord(line, "file")) {
                std::vector<std::string_view> w = Words(line);
                // FormatHeader writes an empty file as its name and a trailing space, which Words
                // turns into two words; the next check makes that an empty string instead of an
                // error.
                std::optional<std::string> bytes = w.size() == 3 ? BytesFromHex(w[2]) : std::nullopt;
                if (w.size() == 2) bytes = std::string(); // an empty file
                if (!bytes) return fail("a data file is not a name and its bytes in hex");
                h.files.push_back({std::string(w[1]), std::move(*bytes)});
            } else if (StartsWithWord(line, "screen")) {
                if (std::string e = ReadScreen(Words(line), 1, h.screen); !e.empty()) return fail(e);
                // The first frame starts from the head's screen unless it names its own.
                screen = h.screen;
            } else if (line == "frames") {
                inFrames = true;
            } else {
                return fail("\"" + std::string(line.substr(0, 40)) + "\" is not part of a recording's head");
            }
            continue;
        }
        if (sawEnd) return fail("a line after the end line");
        // Blank lines were skipped above, so line[0] exists.
        if (line[0] >= '0' && line[0] <= '9') {
            RecordedFrame f;
            // Set before reading, so that a frame without a screen part inherits the last one.
            // Every stored frame thus holds its full screen, and a replay need not look back.
            f.screen = screen;
            // The expected number comes from the count of frames stored so far, so the first must
            // be 1, and a lost, doubled or swapped line shows up at once.
            if (std::string e = ReadFrame(line, static_cast<long long>(rec.frames.size()) + 1, f); !e.empty())
                return fail(e);
            screen = f.screen;
            rec.frames.push_back(std::move(f));
        } else if (StartsWithWord(line, "stage")) {
            // Stage lines may stand between frames; their text is kept as it is, in order, and
            // does not affect the frame count.
            rec.end.stages.emplace_back(Rest(line, "stage"));
        } else if (StartsWithWord(line, "end")) {
            sawEnd = true;
            // A bare end line (a recording written by hand) claims no end for the replay to check.
            if (std::string_view summary = Rest(line, "end"); !summary.empty()) rec.end.summary = std::string(summary);
        } else if (StartsWithWord(line, "saved")) {
            std::vector<std::string_view> w = Words(line);
            if (w.size() != 3) return fail("a saved file is not a name and its hash");
            rec.end.saved.emplace_back(std::string(w[1]), std::string(w[2]));
        } else {
            return fail("\"" + std::string(line.substr(0, 40)) + "\" is neither a frame nor an end line");
        }
    }
    // The text can also end cleanly, after a whole line, while still in the head. With no "frames"
    // line there is nothing to replay, so this is Damaged and not CutOff.
    if (!inFrames) return fail("the recording stops before its first frame");
    if (!sawEnd) {
        out.status = RecordingStatus::CutOff;
        // Points at the place where the end line would have stood: after 10 lines this is 11. A
        // text that stops right after "frames" ends up here too, with no frames.
        out.line = lineNo + 1;
        out.message = "the recording has no end line (the run it holds did not end: a crash?)";
        return out;
    }
    out.status = RecordingStatus::Whole;
    return out;
}

} // namespace engine
