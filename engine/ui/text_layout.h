#pragma once
// UTF-8 text placed in a box: lines, word wrapping and alignment. Works without a font file (with
// rough metrics), so that headless runs measure text the same way every time.
#include "engine/core/reflect.h"
#include "engine/core/vector.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontFace;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
inline constexpr EnumEntry<TextAnchor> kTextAnchorNames[] = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};
constexpr std::span<const EnumEntry<TextAnchor>> EnumEntries(TextAnchor) {
    return kTextAnchorNames;
}

// Code points of UTF-8 text; every byte that does not start a well-formed sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

struct PlacedGlyph {
    char32_t codepoint = 0;
    float x = 0; // pen position on the baseline, box units, origin at the box's lower-left
    float baseline = 0;
    int line = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs; // spaces and line breaks are not listed
    std::vector<float> lineWidths;
    float height = 0; // of all lines
};

// Metrics in pixels at a size; font may be null (rough metrics).
struct TextMetrics {
    const FontFace* font = nullptr;
    float size = 40;
    float ascent() const;
    float descent() const; // negative
    float lineHeight() const;
    float advance(char32_t c) const;
    float kern(char32_t a, char32_t b) const;
};

TextLayout LayoutText(const TextMetrics& m, std::u32string_view text, Vector2 box, TextAnchor anchor,
                      bool wrap, float lineSpacing = 1.0f);

// The size at which the widest line of text (not wrapped) is no wider than width: m.size when it fits,
// smaller when it does not (never below 1).
float SizeToFitWidth(const TextMetrics& m, std::u32string_view text, float width);

} // namespace engine
