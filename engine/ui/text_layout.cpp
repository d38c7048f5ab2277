/*
 * Turns text into placed glyphs. DecodeUtf8 yields code points, LayoutText breaks them into lines
 * and gives each glyph a pen position and baseline, and SizeToFitWidth runs that layout repeatedly
 * to find a smaller size. Measures come from the font when it is loaded and otherwise from fixed
 * fractions of the size, so layout works without one. Line measuring and glyph placement add up
 * the same advances and kerning; a change to one must be made in the other, or alignment drifts.
 */
#include "engine/ui/text_layout.h"

#include "engine/ui/font.h"

#include <algorithm>

namespace engine {

// Malformed input does not stop decoding: the byte at fault becomes U+FFFD and reading resumes at
// the very next byte. A three-byte sequence cut short after E2 82 therefore gives two
// replacements.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte tells how many bytes follow and holds the top bits; each following
            // byte adds six. C3 A9 starts with 3 and becomes (3 << 6) | 0x29 = 0xE9.
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // kMin holds the smallest value that needs each length: C0 80 decodes to 0, below 0x80,
        // and is refused.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

float TextMetrics::ascent() const {
    return font && font->loaded() ? font->Ascent(size) : size * 0.76f;
}
// Negative, as it lies below the baseline; LayoutText relies on this when it takes ascent minus
// descent as the glyphs' height.
float TextMetrics::descent() const {
    return font && font->loaded() ? font->Descent(size) : -size * 0.24f;
}
float TextMetrics::lineHeight() const {
    return font && font->loaded() ? font->LineHeight(size) : size * 1.16f;
}
float TextMetrics::advance(char32_t c) const {
    if (font && font->loaded()) return font->Advance(c, size);
    return c == U' ' ? size * 0.32f : size * 0.6f;
}
float TextMetrics::kern(char32_t a, char32_t b) const {
    return font && font->loaded() ? font->Kern(a, b, size) : 0.0f;
}

TextLayout LayoutText(const TextMetrics& m, std::u32string_view text, Vector2 box, TextAnchor anchor,
                      bool wrap, float lineSpacing) {
    // Break into lines of code points first.
    std::vector<std::u32string> lines(1);
    std::vector<float> widths(1, 0.0f);
    auto width = [&](std::u32string_view s) {
        float w = 0;
        // Kerning applies between neighbours within a line, so the last character adds none.
        for (size_t i = 0; i < s.size(); ++i)
            w += m.advance(s[i]) + (i + 1 < s.size() ? m.kern(s[i], s[i + 1]) : 0);
        return w;
    };
    size_t i = 0;
    // The test includes the end of the text, so empty text still gives one line and a trailing
    // newline adds an empty one. The loop leaves through the break below.
    while (i <= text.size()) {
        size_t end = text.find(U'\n', i);
        if (end == std::u32string_view::npos) end = text.size();
        std::u32string_view para = text.substr(i, end - i);
        // A box width of 0 or less means no limit, which SizeToFitWidth uses to measure unwrapped
        // lines.
        if (!wrap || box.x <= 0 || width(para) <= box.x) {
            lines.back() = std::u32string(para);
        } else {
            // Greedy wrapping at spaces; a word wider than the box breaks between characters.
            std::u32string cur;
            size_t p = 0;
            while (p < para.size()) {
                size_t sp = para.find(U' ', p);
                size_t wend = sp == std::u32string_view::npos ? para.size() : sp;
                std::u32string word(para.substr(p, wend - p));
                // In a paragraph being wrapped, a leading space gives an empty word and vanishes,
                // while a doubled space inside a line survives, as the empty word is joined on
                // with its own space.
                std::u32string tryLine = cur.empty() ? word : cur + U' ' + word;
                if (width(tryLine) <= box.x || cur.empty()) {
                    if (cur.empty() && width(word) > box.x) {
                        for (char32_t c : word) {
                            // The check that cur is not empty puts at least one character on each
                            // line, even in a box narrower than a character.
                            if (!cur.empty() && width(cur + c) > box.x) {
                                lines.back() = cur;
                                lines.emplace_back();
                                cur.clear();
                            }
                            cur.push_back(c);
                        }
                    } else {
                        cur = tryLine;
                    }
                } else {
                    lines.back() = cur;
                    lines.emplace_back();
                    cur = word;
                }
                // Steps over the space that ended the word; after the last word this passes the
                // end and stops the loop.
                p = wend + 1;
            }
            lines.back() = cur;
        }
        if (end == text.size()) break;
        lines.emplace_back();
        i = end + 1;
    }

    TextLayout out;
    const float lh = m.lineHeight() * lineSpacing;
    out.height = lh * static_cast<float>(lines.size());
    int a = static_cast<int>(anchor);
    // Relies on the anchor values running row by row, three to a row: 7 gives row 2, column 1.
    int row = a / 3, col = a % 3;
    // y rises from the bottom of the box. For a box 100 high and text 40 high, the first line's
    // top is at 100, 70 or 40 for rows 0, 1 and 2.
    float top = row == 0 ? box.y : (row == 1 ? (box.y + out.height) * 0.5f : out.height);
    for (size_t l = 0; l < lines.size(); ++l) {
        float w = width(lines[l]);
        out.lineWidths.push_back(w);
        float x = col == 0 ? 0 : (col == 1 ? (box.x - w) * 0.5f : box.x - w);
        // Each line's box is lh tall; the baseline sits ascent below its top, centred in the leading.
        float lineTop = top - lh * static_cast<float>(l);
        float baseline = lineTop - (lh - (m.ascent() - m.descent())) * 0.5f - m.ascent();
        const std::u32string& s = lines[l];
        for (size_t k = 0; k < s.size(); ++k) {
            // Spaces give no glyph but still move the pen.
            if (s[k] != U' ') out.glyphs.push_back({s[k], x, baseline, static_cast<int>(l)});
            x += m.advance(s[k]) + (k + 1 < s.size() ? m.kern(s[k], s[k + 1]) : 0);
        }
    }
    return out;
}

float SizeToFitWidth(const TextMetrics& m, std::u32string_view text, float width) {
    float widest = 0;
    for (float w : LayoutText(m, text, {0, 0}, TextAnchor::UpperLeft, false).lineWidths)
        widest = std::max(widest, w);
    // The size is never raised: text that fits already, or a width of 0 or less, keeps the given
    // one.
    if (width <= 0 || widest <= width) return m.size;
    // Widths grow with the size (kerning and all, near enough): scale once, then step down until it fits.
    float size = std::max(m.size * width / widest, 1.0f);
    // At most eight trials, each 3 percent smaller than the last, bound the work; the floor of 1
    // takes precedence over the width.
    for (int i = 0; i < 8 && size > 1; ++i) {
        float w = 0;
        for (float lw : LayoutText({m.font, size}, text, {0, 0}, TextAnchor::UpperLeft, false).lineWidths)
            w = std::max(w, lw);
        if (w <= width) break;
        size = std::max(size * 0.97f, 1.0f);
    }
    return size;
}

} // namespace engine
