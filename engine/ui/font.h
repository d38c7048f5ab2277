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
