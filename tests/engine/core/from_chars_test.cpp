// The floating-point text of the web build (its C++ library has no floating-point from_chars or
// to_chars), checked here against the standard library's own: the same value, end and error for the
// same text, and numbers written so that they read back to the same bits with the fewest digits.
#include "engine/core/from_chars.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

template <class T>
bool SameBits(T a, T b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Reads `text` both ways into values that start out as 42 (from_chars leaves them so on an error).
template <class T>
void ReadsAsTheStandardDoes(std::string_view text) {
    SCOPED_TRACE(::testing::Message() << (sizeof(T) == 4 ? "float" : "double") << " \"" << text << "\"");
    T want = 42, got = 42;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const std::from_chars_result std = std::from_chars(first, last, want);
    const std::from_chars_result ours = engine::FloatFromText(first, last, got);
    EXPECT_EQ(static_cast<int>(ours.ec), static_cast<int>(std.ec));
    EXPECT_EQ(ours.ptr - first, std.ptr - first);
    EXPECT_TRUE(SameBits(got, want)) << got << " against " << want;
}

TEST(FloatText, ReadsWhatTheStandardReadsAndRefusesWhatItRefuses) {
    const char* cases[] = {
        // Plain numbers, signs and exponents, as saves, recordings and options write them.
        "0", "-0", "1.5", "-2.25", "0.016666668", "0.016666666666666666", "1e3", "1E-3", "-.5e2", ".5", "5.",
        "123456789.125", "3.4028235e38", "1.17549435e-38",
        // Where the number stops: the rest of the text is left.
        "1.5abc", "1e", "1e+", "1e-", "0.1e-2x", "12 34", "7,5",
        // Not numbers at all.
        "", "-", "+1", " 1", "\t1", "abc", "e5", ".", "-.", "--1", "- 1",
        // Hexadecimal is not read: the "0" is, and the "x" ends it.
        "0x1p3", "-0x10", "0X",
        // Infinities and not-a-number.
        "inf", "-infinity", "INF", "infin", "nan", "-nan",
        // Out of range both ways: too large, lost to zero; a subnormal value is still a value.
        "1e400", "-1e400", "1e-400", "3.5e38", "1e-50", "1e-310", "1e-40", "4e-324", "1e-46"};
    for (const char* c : cases) {
        ReadsAsTheStandardDoes<float>(c);
        ReadsAsTheStandardDoes<double>(c);
    }
}

TEST(FloatText, ReadsOnlyUpToTheEndItIsGiven) {
    const char text[] = "2.50019";
    float f = 0;
    const std::from_chars_result r = engine::FloatFromText(text, text + 3, f);
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(r.ptr, text + 3);
    EXPECT_EQ(f, 2.5f);
    double d = 42;
    EXPECT_EQ(engine::FloatFromText(text, text, d).ec, std::errc::invalid_argument); // nothing given
    EXPECT_EQ(d, 42);
}

// How many significant digits a number's text has ("1e+02", "0.01" and "5e-324" have one).
int SignificantDigits(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    const size_t from = digits.find_first_not_of('0');
    if (from == std::string::npos) return 1;
    return static_cast<int>(digits.find_last_not_of('0') - from + 1);
}

template <class T>
void WritesWhatReadsBack(T v) {
    char ours[64], std[64];
    const std::to_chars_result r = engine::FloatToText(ours, ours + sizeof ours, v);
    ASSERT_EQ(r.ec, std::errc());
    const std::string_view text(ours, static_cast<size_t>(r.ptr - ours));
    SCOPED_TRACE(::testing::Message() << std::hexfloat << v << " written as \"" << text << "\"");
    T back = 42, ourBack = 42;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(read.ec, std::errc());
    EXPECT_EQ(read.ptr, text.data() + text.size());
    EXPECT_TRUE(SameBits(back, v));
    // The web build reads it with its own reader.
    engine::FloatFromText(text.data(), text.data() + text.size(), ourBack);
    EXPECT_TRUE(SameBits(ourBack, v));
    if (std::isfinite(v)) {
        // The shortest text in scientific form (plain to_chars may pick a longer whole number).
        const std::to_chars_result shortest =
            std::to_chars(std, std + sizeof std, v, std::chars_format::scientific);
        EXPECT_EQ(SignificantDigits(text), SignificantDigits({std, static_cast<size_t>(shortest.ptr - std)}));
    }
}

TEST(FloatText, WritesTheFewestDigitsThatReadBackToTheSameBits) {
    // Frame times and positions as recordings keep them, and the ends of the ranges.
    for (float v :
         {0.0f, -0.0f, 1.0f / 60, 1.0f / 30, 0.1f, -2.5f, 16777216.0f, 3.4028235e38f, 1.17549435e-38f, 1e-45f,
          1e-5f, 123.456f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
        WritesWhatReadsBack(v);
    for (double v : {0.0, -0.0, 1.0 / 60, 0.1, 1e21, 1e-4, 1e300, 5e-324, 2.2250738585072014e-308,
                     123456789.125, -1.0 / 3})
        WritesWhatReadsBack(v);
    // Any value at all: random bits (not-a-number aside).
    std::mt19937_64 bits(7);
    for (int i = 0; i < 4000; ++i) {
        const uint64_t b = bits();
        const auto f32 = static_cast<uint32_t>(b);
        float f;
        double d;
        std::memcpy(&f, &f32, sizeof f);
        std::memcpy(&d, &b, sizeof d);
        if (!std::isnan(f)) WritesWhatReadsBack(f);
        if (!std::isnan(d)) WritesWhatReadsBack(d);
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(FloatText, SaysWhenTheNumberDoesNotFitAndWritesNothingPastTheEnd) {
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    const std::to_chars_result r = engine::FloatToText(buf, buf + 3, 1.0 / 3);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + 3);
    EXPECT_EQ(std::string_view(buf, sizeof buf).find_first_not_of('#'), std::string_view::npos);
    const std::to_chars_result fits = engine::FloatToText(buf, buf + 3, 0.5f);
    EXPECT_EQ(fits.ec, std::errc());
    EXPECT_EQ(std::string_view(buf, static_cast<size_t>(fits.ptr - buf)), "0.5");
}

} // namespace
