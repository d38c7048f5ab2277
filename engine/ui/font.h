#pragma once
// TrueType faces (DejaVu Sans from the system's fonts) whose glyphs are drawn on demand into the image
// atlas, at the pixel size they are shown at.
#include "engine/render/image_atlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Log;

struct GlyphImage {
    AtlasRect rect;      // invalid for glyphs without ink (spaces)
    float offsetX = 0;   // of the picture's left edge from the pen, pixels
    float offsetTop = 0; // of its top edge above the baseline
    int width = 0, height = 0;
};

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool LoadFile(const std::string& path, std::string& err);
    bool loaded() const { return loaded_; }

    // Metrics at a size in pixels (the em square).
    float Ascent(float px) const;
    float Descent(float px) const;
    float LineHeight(float px) const;
    float Advance(char32_t c, float px) const;
    float Kern(char32_t a, char32_t b, float px) const;

    // The glyph's picture at an integer pixel size, drawn into the atlas on first use (a missing
    // character shows as the font's replacement glyph).
    const GlyphImage& Glyph(ImageAtlas& atlas, char32_t c, int px);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool loaded_ = false;
    std::unordered_map<uint64_t, GlyphImage> cache_;
};

// The pixel size a text's glyphs are drawn at, once per frame the text is drawn. A text that keeps its
// size on the screen is drawn at that size exactly (sharp). One whose size is changing (a pop, a pulse)
// is drawn from the next larger of a few fixed sizes, shrunk on the screen by at most a tenth, so that an
// animation does not put the text's glyphs into the atlas again at every pixel size it passes through.
class GlyphSizer {
public:
    static constexpr int kSteadyFrames = 8;     // frames a size must hold to be drawn exactly
    static constexpr int kAlwaysExactUpTo = 24; // px: small sizes are always drawn exactly
    static constexpr float kLadderStep = 1.1f;  // each fixed size is this much larger than the last
    static constexpr int kLargest = 256;        // px

    int Size(int exact);
    // The smallest fixed size not below px (px itself up to kAlwaysExactUpTo and from kLargest on).
    static int FixedSizeAtLeast(int px);

private:
    int last_ = 0; // the exact size last drawn; 0: never drawn
    int steady_ = 0;
};

// The two faces the game's UI uses. Each face's file is read the first time a text asks for that face,
// so a game that shows only bold text never holds the regular face (about 0.75 MB).
struct FontSet {
    FontFace regular;
    FontFace bold;
    bool tried = false;
    // Where the faces' files are looked for, in order.
    std::vector<std::string> folders = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                                        "/usr/local/share/fonts/"};
    // Finds the faces' files (once); logs one line when neither is there.
    void Load(Log& log);
    // The face asked for, read on first use; the other face when that one's file is missing or broken.
    FontFace* Face(bool wantBold);

private:
    struct File {
        std::string path; // empty: not found
        bool read = false;
    };
    bool Read(FontFace& face, File& file);
    File regularFile_, boldFile_;
    Log* log_ = nullptr;
};

} // namespace engine
