// The recording's text: what is written reads back exactly; a recording cut off anywhere reads up to its
// last whole frame; a damaged one is refused with the line (and frame) where it broke.
#include "engine/platform/record_format.h"

#include <gtest/gtest.h>
#include <random>

namespace engine {
namespace {

// Builds four frames that are awkward to keep as text: a plain one, one with touches and keys, one
// that changes the screen, and one that keeps the changed screen. The tests below compare against
// it, cut it short or damage it.
Recording Sample() {
    Recording r;
    r.header.args = {"--seed=3", "--bot", "--ads=fill=never,latency=0.5"};
    r.header.ads = "viewer=watch,clock=game";
    r.header.contentId = "fnv1a64 0123456789abcdef 3 100";
    // The explicit length of 8 is needed because the data begins with a zero byte, which would
    // otherwise end the string at once.
    r.header.files = {{"playInfo.fun", std::string("\0\x01\xff rest", 8)}};
    r.header.screen = {720, 1280, 96.5f};
    RecordedFrame a;
    a.dt = 1.0f / 60;
    a.screen = r.header.screen;
    RecordedFrame b = a;
    // Has more digits than the usual 1/60, so a writer that rounds to a few decimals would fail
    // the exact comparison.
    b.dt = 0.0171234567f;
    Touch t;
    t.fingerId = 2;
    t.position = {540.125f, 0.1f};
    t.deltaPosition = {-3.3f, 1e-7f};
    t.phase = TouchPhase::Moved;
    t.tapCount = 2;
    // A double with more digits than a float can hold, so passing it through a float on the way
    // would show.
    t.startTime = 12.345678901234;
    b.touches = {t, t};
    b.touches[1].phase = TouchPhase::Canceled;
    b.touches[1].fingerId = 0;
    // The last two values are the ends of the signed 16-bit range; a damage case below expects
    // 40000 to be refused.
    b.keyPad = {5, 1, 3, 2, -32768, 32767};
    RecordedFrame c = a;
    c.screen = {1280, 720, 0};
    r.frames = {a, b, c, a};
    // Without this the fourth frame would switch back to the header's screen and count as a second
    // change.
    r.frames[3].screen = c.screen;
    r.end.stages = {"{\"stage\":1}"};
    r.end.summary = "{\"frames\":4}";
    r.end.saved = {{"playInfo.fun", "0011223344556677"}};
    return r;
}

// Writes the recording in file order: header, frames numbered from 1, then the end. The screen
// variable holds what the reader already knows, first from the header and then from the previous
// frame, so FormatFrame can tell whether the screen changed.
std::string Text(const Recording& r) {
    std::string s = FormatHeader(r.header);
    Screen screen = r.header.screen;
    for (size_t i = 0; i < r.frames.size(); ++i) {
        s += FormatFrame(static_cast<long long>(i + 1), r.frames[i], screen);
        screen = r.frames[i].screen;
        // Puts the stage line between frames 2 and 3, so reading also has to cope with a line
        // among the frames that is not a frame.
        if (i == 1) s += FormatStage(r.end.stages[0]);
    }
    return s + FormatEnd(r.end);
}

// Compares floats with plain equality on purpose, as the text must give back the same bits. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectSameFrames(const Recording& a, const Recording& b) {
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const RecordedFrame &x = a.frames[i], &y = b.frames[i];
        EXPECT_EQ(x.dt, y.dt);
        EXPECT_EQ(x.screen.width, y.screen.width);
        EXPECT_EQ(x.screen.height, y.screen.height);
        EXPECT_EQ(x.screen.dpi, y.screen.dpi);
        EXPECT_EQ(x.keyPad, y.keyPad);
        ASSERT_EQ(x.touches.size(), y.touches.size());
        for (size_t k = 0; k < x.touches.size(); ++k) {
            const Touch &p = x.touches[k], &q = y.touches[k];
            EXPECT_EQ(p.fingerId, q.fingerId);
            EXPECT_EQ(p.phase, q.phase);
            EXPECT_EQ(p.position.x, q.position.x);
            EXPECT_EQ(p.position.y, q.position.y);
            EXPECT_EQ(p.deltaPosition.x, q.deltaPosition.x);
            EXPECT_EQ(p.deltaPosition.y, q.deltaPosition.y);
            EXPECT_EQ(p.tapCount, q.tapCount);
            EXPECT_EQ(p.startTime, q.startTime);
        }
    }
}

TEST(RecordFormat, WhatIsWrittenReadsBackToTheBit) {
    const Recording r = Sample();
    RecordingRead read = ParseRecording(Text(r));
    ASSERT_EQ(read.status, RecordingStatus::Whole) << read.message;
    const Recording& back = read.recording;
    EXPECT_EQ(back.header.args, r.header.args);
    EXPECT_EQ(back.header.ads, r.header.ads);
    EXPECT_EQ(back.header.contentId, r.header.contentId);
    ASSERT_EQ(back.header.files.size(), 1u);
    EXPECT_EQ(back.header.files[0].bytes, r.header.files[0].bytes);
    ExpectSameFrames(r, back);
    EXPECT_EQ(back.end.stages, r.end.stages);
    EXPECT_EQ(back.end.summary, r.end.summary);
    EXPECT_EQ(back.end.saved, r.end.saved);
}

TEST(RecordFormat, ScreenIsWrittenOnlyWhenItChanges) {
    const Recording r = Sample();
    const std::string text = Text(r);
    // The head's screen, then frame 3's change; frame 4 keeps it.
    size_t count = 0;
    for (size_t at = text.find(" 1280 720 "); at != std::string::npos; at = text.find(" 1280 720 ", at + 1))
        ++count;
    // The header's screen is 720 by 1280 and does not match the search, so the single hit is the
    // change at frame 3. A second hit would mean that frame 4 wrote it again.
    EXPECT_EQ(count, 1u) << text;
}

TEST(RecordFormat, HandWrittenLinesWithCommentsAndWindowsLineEnds) {
    const std::string text = "haultown recording 1\r\n"
                             "# a drag to the right\n"
                             "ads viewer=watch\n"
                             "screen 1080 1920 0\n"
                             "frames\n"
                             "\n"
                             "1 0.0166667 touch began 0 540 600 0 0 1 0\n"
                             "2   0.0166667  touch moved 0 700 600 160 0 1 0   \r\n"
                             "end {}\n";
    RecordingRead read = ParseRecording(text);
    ASSERT_EQ(read.status, RecordingStatus::Whole) << read.message;
    ASSERT_EQ(read.recording.frames.size(), 2u);
    // The fields after the finger are position, then movement: 700 600 is where the touch is and
    // 160 0 how far it came, from 540 to 700.
    EXPECT_EQ(read.recording.frames[1].touches.at(0).deltaPosition.x, 160);
    // No frame line names a screen, so the height has to come from the head and carry through to
    // the second frame.
    EXPECT_EQ(read.recording.frames[1].screen.height, 1920);
}

TEST(RecordFormat, CutOffAnywhereReadsUpToItsLastWholeFrame) {
    const std::string text = Text(Sample());
    // The 7 is the length of the searched text with its newline, so framesAt is the first byte
    // after the head. A cut exactly there leaves a whole head and no frames, which counts as cut
    // off, not damaged.
    const size_t framesAt = text.find("frames\n") + 7;
    // Stops one byte short of the full text, so even a recording that lacks just its final newline
    // must be reported as cut off.
    for (size_t cut = 0; cut < text.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        const std::string part = text.substr(0, cut);
        RecordingRead read = ParseRecording(part);
        if (cut < framesAt) {
            // Not even the head is whole: nothing to replay.
            EXPECT_EQ(read.status, RecordingStatus::Damaged);
            EXPECT_FALSE(read.message.empty());
            continue;
        }
        ASSERT_EQ(read.status, RecordingStatus::CutOff) << read.message;
        // Every frame line whose newline made it.
        size_t whole = 0;
        for (size_t at = framesAt; at < part.size();) {
            size_t nl = part.find('\n', at);
            if (nl == std::string::npos) break;
            // Frame lines start with their number, while the stage and end lines do not, so a
            // leading digit picks out the frames. The cast matters because isdigit is undefined
            // for negative char values.
            if (std::isdigit(static_cast<unsigned char>(part[at]))) ++whole;
            at = nl + 1;
        }
        EXPECT_EQ(read.recording.frames.size(), whole);
        EXPECT_GT(read.line, 0);
    }
}

// The line is counted from 1, and says is a piece of the expected message, not the whole of it.
struct DamageCase {
    const char* what;
    std::string text;
    int line;
    const char* says;
};

TEST(RecordFormat, DamageIsRefusedWithTheLineAndFrameWhereItBroke) {
    const std::string head = "haultown recording 1\nscreen 1080 1920 0\nframes\n";
    const std::string f1 = "1 0.0166667\n";
    const DamageCase cases[] = {
        {"empty file", "", 1, "empty"},
        {"not a recording", "{\"frames\":1}\n", 1, "not a recording"},
        {"a newer version", "haultown recording 2\nframes\n", 1, "version 2"},
        {"unknown head line", "haultown recording 1\nspeed 2\nframes\n", 2, "head"},
        {"odd hex in a data file", "haultown recording 1\nfile playInfo.fun abc\nframes\n", 2, "hex"},
        {"a screen of no size", "haultown recording 1\nscreen 0 1920 0\nframes\n", 2, "size"},
        {"a lost line", head + f1 + "3 0.0166667\nend {}\n", 5, "frame 3 where frame 2"},
        {"frames out of order", head + "2 0.0166667\n", 4, "frame 2 where frame 1"},
        {"no frame time", head + "1\n", 4, "frame time"},
        {"a negative frame time", head + "1 -0.01\n", 4, "frame time"},
        {"a frame time that is no number", head + "1 nan\n", 4, "frame time"},
        {"a stray word", head + f1 + "2 0.0166667 jump\n", 5, "(frame 2): \"jump\""},
        {"a touch short of fields", head + "1 0.0166667 touch began 0 540 600\n", 4, "a touch needs"},
        {"no such phase", head + "1 0.0166667 touch tapped 0 540 600 0 0 1 0\n", 4, "phase"},
        {"a position that is no number", head + "1 0.0166667 touch moved 0 inf 600 0 0 1 0\n", 4, "position"},
        {"keys out of their range", head + "1 0.0166667 keys 1 1 0 0 40000 0\n", 4, "keys"},
        {"keys twice", head + "1 0.0166667 keys 1 1 0 0 0 0 keys 1 1 0 0 0 0\n", 4, "two key"},
        {"a frame after the end", head + "end {}\n" + f1, 5, "after the end"},
        {"two ends", head + "end {}\nend {}\n", 5, "after the end"},
        {"a stray line among frames", head + f1 + "garbage here\n", 5, "neither a frame"},
        {"binary noise", head + std::string("\x01\x02\xff\n", 4), 4, "neither a frame"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRead read = ParseRecording(c.text);
        EXPECT_EQ(read.status, RecordingStatus::Damaged);
        EXPECT_EQ(read.line, c.line) << read.message;
        EXPECT_NE(read.message.find(c.says), std::string::npos) << read.message;
        // The number has to appear in the message text too, not just in the line field, because
        // the text is what a person reads.
        EXPECT_NE(read.message.find("line " + std::to_string(c.line)), std::string::npos) << read.message;
    }
}

TEST(RecordFormat, RandomDamageNeverCrashesAndNamesALineOfTheFile) {
    const std::string text = Text(Sample());
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // The fixed seed and plain remainders give the same damage on every platform, so a failing
    // round can be repeated; the standard library's distributions may differ between
    // implementations.
    std::mt19937 dice(7);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string t = text;
        const int changes = 1 + static_cast<int>(dice() % 4);
        for (int k = 0; k < changes; ++k) {
            const size_t at = dice() % t.size();
            switch (dice() % 3) {
            case 0:
                t[at] = static_cast<char>(dice() % 256);
                break;
            case 1:
                // Removes 1 to 8 bytes; erase stops at the end of the string if fewer are left.
                t.erase(at, 1 + dice() % 8);
                break;
            default:
                // Inserts one of seven characters, mostly ones that numbers and lines are made of,
                // to get damage that still looks almost right.
                t.insert(at, 1, " 0-.e\nx"[dice() % 7]);
                break;
            }
            // An empty text would make the next change take a remainder by zero.
            if (t.empty()) t = "x";
        }
        RecordingRead read = ParseRecording(t);
        // Some damage still reads, for example one digit changed to another, or leaves a recording
        // that is merely cut off. Those results are fine here and are not checked further.
        if (read.status != RecordingStatus::Damaged) continue;
        ++refused;
        ASSERT_GE(read.line, 1) << read.message;
        // Each change adds at most one newline, so four changes add up to four lines, and an
        // unfinished last line one more; 8 leaves some room above that.
        ASSERT_LE(read.line, lines + 8) << read.message;
        ASSERT_FALSE(read.message.empty());
    }
    // Guards against a loop that skipped each round and so checked nothing.
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace engine
