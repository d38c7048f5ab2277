// UTF-8 text: decoding, and lines placed in their box.
#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using engine::DecodeUtf8;
using engine::TextAnchor;

TEST(Utf8, DecodesWellFormedTextAndReplacesEveryBadByte) {
    // The split literals keep a hex escape from swallowing the letter after it: "\x80b" would read
    // as one escape. Each byte of a bad sequence gets its own U+FFFD, so E2 82 before an x gives
    // two, and the x survives.
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"", U""},
        {"Haul 17", U"Haul 17"},
        {"\xEC\x94\xAC \xEC\xA4\x80\xEB\xB9\x84", U"\uC52C \uC900\uBE44"}, // Korean
        {"\xF0\x9F\x92\x8E", U"\U0001F48E"},                               // a gem, four bytes
        {"a\x80"
         "b",
         U"a\uFFFDb"},       // a lone continuation byte
        {"\xC3", U"\uFFFD"}, // cut short at the end
        {"\xE2\x82"
         "x",
         U"\uFFFD\uFFFDx"},                                // cut short before a letter
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}

// Each test runs twice: with true on the DejaVu face, with false on no face at all, where the
// metrics have to do without a font.
class Layout : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            fonts.Load(log);
            // Asking for the face is what reads its file, so loaded() means something only after
            // this call. The skip in SetUp also keeps the test body from running.
            face = fonts.Face(true);
            if (!face->loaded()) GTEST_SKIP() << "DejaVu Sans is not installed";
        }
    }
    engine::TextMetrics Metrics(float size) const { return {GetParam() ? face : nullptr, size}; }
    engine::Log log;
    engine::FontSet fonts;
    // Points into `fonts`, so it is valid as long as that set is; stays null in the run without a
    // font.
    const engine::FontFace* face = nullptr;
};

TEST_P(Layout, AlignmentPlacesLinesInTheBox) {
    engine::TextMetrics m = Metrics(40);
    engine::Vector2 box{600, 300};
    std::u32string text = U"1120";
    // The line's own width depends on the font, so it is measured first and the expected positions
    // are worked out from it.
    float width = engine::LayoutText(m, text, box, TextAnchor::UpperLeft, false).lineWidths[0];
    ASSERT_GT(width, 0);
    struct Case {
        // With both flags false the line belongs at the bottom. For a width of 100 the expected
        // left edges are 0, 250 and 500.
        TextAnchor a;
        float x;
        bool top, middle;
    } cases[] = {{TextAnchor::UpperLeft, 0, true, false},
                 {TextAnchor::MiddleCenter, (600 - width) / 2, false, true},
                 {TextAnchor::LowerRight, 600 - width, false, false}};
    for (const Case& c : cases) {
        engine::TextLayout l = engine::LayoutText(m, text, box, c.a, false);
        ASSERT_EQ(l.glyphs.size(), 4u);
        EXPECT_NEAR(l.glyphs[0].x, c.x, 1e-3f);
        float base = l.glyphs[0].baseline;
        // Heights grow upwards from the box's bottom, and descent is negative. With line height
        // 50, ascent 36 and descent -10, the spare 4 is split above and below, so the baseline is
        // at 300 - 2 - 36 = 262.
        if (c.top)
            EXPECT_NEAR(base, 300 - (m.lineHeight() - (m.ascent() - m.descent())) / 2 - m.ascent(), 1e-3f);
        else if (c.middle)
            EXPECT_NEAR(base + (m.ascent() + m.descent()) / 2, 150, 0.5f * m.lineHeight());
        else
            EXPECT_GT(base, 0);
        EXPECT_LT(base + m.ascent(), 300.01f) << "inside the box";
    }
}

TEST_P(Layout, WrapsAtSpacesAndBreaksWordsTooLongForTheBox) {
    engine::TextMetrics m = Metrics(40);
    // Without wrapping, a box of no size does not limit the line, so this gives the word's natural
    // width.
    float wordWidth = engine::LayoutText(m, U"swipe", {0, 0}, TextAnchor::UpperLeft, false).lineWidths[0];
    engine::Vector2 box{wordWidth * 2.5f, 1000};
    engine::TextLayout l = engine::LayoutText(m, U"swipe right to play", box, TextAnchor::UpperLeft, true);
    ASSERT_GE(l.lineWidths.size(), 2u);
    for (float w : l.lineWidths)
        EXPECT_LE(w, box.x + 1e-3f);
    // 5 + 5 + 2 + 4 letters; spaces give no glyphs, whether a line breaks at them or not.
    EXPECT_EQ(l.glyphs.size(), 16u) << "every letter placed, spaces left out";
    // The box is half as wide as the word and there is no space to break at, so the word itself
    // has to be split without losing a letter.
    engine::TextLayout tiny =
        engine::LayoutText(m, U"swipe", {wordWidth / 2, 1000}, TextAnchor::UpperLeft, true);
    EXPECT_GE(tiny.lineWidths.size(), 2u);
    EXPECT_EQ(tiny.glyphs.size(), 5u);
    // Explicit line breaks always count, also without wrapping.
    EXPECT_EQ(engine::LayoutText(m, U"a\nb\n\nc", box, TextAnchor::UpperLeft, false).lineWidths.size(), 4u);
    EXPECT_EQ(engine::LayoutText(m, U"", box, TextAnchor::UpperLeft, true).glyphs.size(), 0u);
}

// A counter grown past the digits its box was made for is drawn smaller, on one line and inside the box.
TEST_P(Layout, ALineWiderThanItsBoxShrinksToItsWidth) {
    engine::TextMetrics m = Metrics(64);
    const float fiveDigits =
        engine::LayoutText(m, U"99999", {0, 0}, TextAnchor::UpperLeft, false).lineWidths[0];
    // The spare unit keeps rounding from shrinking a text that just fits.
    EXPECT_EQ(engine::SizeToFitWidth(m, U"99999", fiveDigits + 1), 64.0f) << "what fits keeps its size";
    const float size = engine::SizeToFitWidth(m, U"999999999", fiveDigits);
    EXPECT_LT(size, 64.0f);
    // Nine digits in the room of five need about 64 * 5 / 9 = 35.6; the factor 0.9 allows down to
    // 32.
    EXPECT_GT(size, 64.0f * 5 / 9 * 0.9f) << "no smaller than it has to be";
    // Lays the text out again at the size found, as widths need not scale exactly with size. The
    // check below has no tolerance, so the size must err on the small side.
    const float width =
        engine::LayoutText({m.font, size}, U"999999999", {0, 0}, TextAnchor::UpperLeft, false).lineWidths[0];
    EXPECT_LE(width, fiveDigits);
}

INSTANTIATE_TEST_SUITE_P(Fonts, Layout, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DejaVu" : "NoFont"; });

TEST(Font, GlyphsGoIntoTheAtlasOncePerSize) {
    engine::Log log;
    engine::FontSet fonts;
    fonts.Load(log);
    engine::FontFace* face = fonts.Face(true);
    if (!face->loaded()) GTEST_SKIP() << "DejaVu Sans is not installed";
    engine::ImageAtlas atlas;
    // The version rises when a glyph is added, so comparing it before and after tells a fresh
    // drawing from a cached one.
    int before = atlas.version(0);
    const engine::GlyphImage& a = face->Glyph(atlas, U'A', 48);
    ASSERT_TRUE(a.rect.valid());
    EXPECT_GT(a.height, 20);
    EXPECT_GT(a.offsetTop, 20) << "a capital stands above the baseline";
    int after = atlas.version(0);
    EXPECT_GT(after, before);
    face->Glyph(atlas, U'A', 48);
    EXPECT_EQ(atlas.version(0), after) << "cached";
    EXPECT_FALSE(face->Glyph(atlas, U' ', 48).rect.valid()) << "a space has no ink";
    // This code point is for private use and the font has no glyph for it, so a valid rectangle
    // must come from the substitute.
    EXPECT_TRUE(face->Glyph(atlas, U'\U0010FFFD', 48).rect.valid())
        << "a missing character shows the replacement";
}

// A face's file is read when a text first asks for that face, and a face whose file is missing or broken
// gives its texts to the other one.
TEST(Font, AFaceIsReadWhenATextFirstAsksForItAndAMissingOneLendsTheOther) {
    const std::string system = "/usr/share/fonts/truetype/dejavu/";
    if (!std::ifstream(system + "DejaVuSans.ttf") || !std::ifstream(system + "DejaVuSans-Bold.ttf"))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    enum class Bold { Real, Missing, Broken };
    // The last three fields are the outcome: whether the bold face is handed out, whether the
    // regular file was read, and whether a warning was logged. A missing file is passed over
    // silently; a broken one is reported.
    struct Case {
        const char* name;
        Bold boldFile;
        bool askBold;
        bool getsBold, regularRead, warns;
    } cases[] = {
        {"bold asked: only bold is read", Bold::Real, true, true, false, false},
        {"regular asked: only regular is read", Bold::Real, false, false, true, false},
        {"bold missing: regular lends its face", Bold::Missing, true, false, true, false},
        {"bold broken: regular lends its face, with a line", Bold::Broken, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The process id keeps test runs side by side apart. Clearing the folder first keeps a
        // bold file from an earlier case out of the Missing one.
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("ht_fonts_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(system + "DejaVuSans.ttf", dir / "DejaVuSans.ttf");
        if (c.boldFile == Bold::Real)
            std::filesystem::copy_file(system + "DejaVuSans-Bold.ttf", dir / "DejaVuSans-Bold.ttf");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the face is read.
        if (c.boldFile == Bold::Broken) std::ofstream(dir / "DejaVuSans-Bold.ttf") << "not a font";
        engine::Log log;
        int warnings = 0;
        log.SetSink(
            [&](engine::LogLevel l, std::string_view) { warnings += l == engine::LogLevel::Warning; });
        engine::FontSet fonts;
        // Replaces the search folders, so the installed fonts cannot stand in for the file a case
        // leaves out.
        fonts.folders = {dir.string() + "/"};
        fonts.Load(log);
        EXPECT_FALSE(fonts.regular.loaded() || fonts.bold.loaded()) << "nothing read before a text asks";
        engine::FontFace* face = fonts.Face(c.askBold);
        ASSERT_TRUE(face->loaded());
        EXPECT_EQ(face == &fonts.bold, c.getsBold);
        EXPECT_EQ(fonts.regular.loaded(), c.regularRead);
        EXPECT_EQ(fonts.Face(c.askBold), face) << "the same face the next time";
        // Counted after the second request, so a broken file that was reported again each time
        // would show as 2.
        EXPECT_EQ(warnings, c.warns ? 1 : 0);
        std::filesystem::remove_all(dir);
    }
}

TEST(Font, AFileThatIsNoFontIsRefused) {
    engine::FontFace f;
    std::string err;
    EXPECT_FALSE(f.LoadFile("/nonexistent.ttf", err));
    EXPECT_FALSE(f.LoadFile("/etc/hostname", err));
    EXPECT_NE(err.find("not a TrueType font"), std::string::npos) << err;
    EXPECT_FALSE(f.loaded());
    // A face that failed to load still gives a positive advance, so text can be measured without a
    // font.
    EXPECT_GT(f.Advance(U'x', 40), 0) << "rough metrics still";
}

} // namespace
