/*
 * Reads TrueType files with stb_truetype and supplies text metrics, glyph pictures and the sizes
 * to draw them at. FontSet::Load has to run before Face, since it finds the paths that Face reads
 * on demand. FontFace scales font units to pixels and keeps each glyph picture in a cache by
 * character and size. GlyphSizer limits how many sizes a text passes through while it grows or
 * shrinks.
 */
#include "engine/ui/font.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stb_truetype.h>

namespace engine {

struct FontFace::Impl {
    // The font info points into these bytes, so they must stay unchanged for as long as it is
    // used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

bool FontFace::LoadFile(const std::string& path, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = path + ": cannot be opened";
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which leaves the data empty and ends in the error below.
    impl_->data.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
    if (size > 0) in.read(reinterpret_cast<char*>(impl_->data.data()), size);
    int offset = impl_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl_->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, impl_->data.data(), offset)) {
        err = path + ": not a TrueType font";
        impl_->data.clear();
        return false;
    }
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
    // Drops pictures cached before this load, which also ends the references Glyph has handed out.
    cache_.clear();
    loaded_ = true;
    return true;
}

float FontFace::Ascent(float px) const {
    // Without a font, fixed shares of the size stand in, so text can still be measured: 100 px
    // gives an ascent of 76 and a descent of -24.
    return loaded_ ? impl_->ascent * stbtt_ScaleForMappingEmToPixels(&impl_->info, px) : px * 0.76f;
}
float FontFace::Descent(float px) const {
    return loaded_ ? impl_->descent * stbtt_ScaleForMappingEmToPixels(&impl_->info, px) : -px * 0.24f;
}
float FontFace::LineHeight(float px) const {
    if (!loaded_) return px * 1.16f;
    // Descent is negative below the baseline, so subtracting it adds: 900, -200 and a gap of 0
    // make 1100 units.
    return (impl_->ascent - impl_->descent + impl_->lineGap) *
           stbtt_ScaleForMappingEmToPixels(&impl_->info, px);
}

float FontFace::Advance(char32_t c, float px) const {
    if (!loaded_) return px * 0.6f;
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(c), &advance, &lsb);
    return advance * stbtt_ScaleForMappingEmToPixels(&impl_->info, px);
}

float FontFace::Kern(char32_t a, char32_t b, float px) const {
    if (!loaded_) return 0;
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) *
           stbtt_ScaleForMappingEmToPixels(&impl_->info, px);
}

const GlyphImage& FontFace::Glyph(ImageAtlas& atlas, char32_t c, int px) {
    // The size takes the low 16 bits and the character those above, so one character has an entry
    // for each size.
    uint64_t key = (static_cast<uint64_t>(c) << 16) | static_cast<uint64_t>(px & 0xFFFF);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    GlyphImage g;
    if (loaded_ && px > 0) {
        float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(px));
        int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c));
        // Index 0 means the font lacks the character. If it lacks U+FFFD too, the index stays 0
        // and the font's own missing-glyph shape is drawn.
        if (index == 0) index = stbtt_FindGlyphIndex(&impl_->info, 0xFFFD);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&impl_->info, index, scale, scale, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        // Glyphs without ink, and those at least half a page wide or high, skip the atlas; they
        // are cached all the same, so they are not measured again.
        if (w > 0 && h > 0 && w < ImageAtlas::kPageSize / 2 && h < ImageAtlas::kPageSize / 2) {
            std::vector<unsigned char> cover(static_cast<size_t>(w) * h);
            stbtt_MakeGlyphBitmap(&impl_->info, cover.data(), w, h, w, scale, scale, index);
            // White ink, premultiplied: every channel is the coverage.
            std::vector<uint8_t> rgba(cover.size() * 4);
            for (size_t i = 0; i < cover.size(); ++i)
                rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = cover[i];
            g.rect = atlas.Add(w, h, rgba.data());
            g.offsetX = static_cast<float>(x0);
            // The bitmap box counts y downwards: a y0 of -30 is a top edge 30 pixels above the
            // baseline.
            g.offsetTop = static_cast<float>(-y0);
            g.width = w;
            g.height = h;
        }
    }
    // References into an unordered_map survive later insertions, so callers may hold several
    // glyphs at once.
    return cache_.emplace(key, g).first->second;
}

int GlyphSizer::FixedSizeAtLeast(int px) {
    if (px <= kAlwaysExactUpTo || px >= kLargest) return px;
    // The size stays a float so that rounding does not build up: 24, 26.4, 29.04 and 31.94 round
    // to 24, 26, 29 and 32, and a px of 27 gives 29.
    float size = kAlwaysExactUpTo;
    while (static_cast<int>(std::lround(size)) < px)
        size *= kLadderStep;
    return std::min(kLargest, static_cast<int>(std::lround(size)));
}

int GlyphSizer::Size(int exact) {
    // The first call counts as steady, so a new text is exact at once. A change resets the count
    // to 0, and the eighth repeat of the new size makes it exact again.
    if (last_ == 0 || exact == last_)
        steady_ = last_ == 0 ? kSteadyFrames : std::min(steady_ + 1, kSteadyFrames);
    else
        steady_ = 0;
    last_ = exact;
    return steady_ >= kSteadyFrames ? exact : FixedSizeAtLeast(exact);
}

void FontSet::Load(Log& log) {
    if (tried) return;
    tried = true;
    // Kept for Read, which may warn long after this call, so the log must still exist then.
    log_ = &log;
    auto find = [&](const char* name) {
        for (const std::string& dir : folders)
            if (std::ifstream(dir + name, std::ios::binary)) return dir + name;
        return std::string();
    };
    regularFile_ = {find("DejaVuSans.ttf")};
    boldFile_ = {find("DejaVuSans-Bold.ttf")};
    if (regularFile_.path.empty() && boldFile_.path.empty())
        log.Warning(
            "ui: the DejaVu Sans fonts are not installed (package fonts-dejavu-core); text is not drawn");
}

bool FontSet::Read(FontFace& face, File& file) {
    if (!file.read && !file.path.empty()) {
        std::string err;
        if (!face.LoadFile(file.path, err) && log_)
            log_->Warning(Cat("ui: ", err, "; its texts use the other face"));
    }
    // Set after a failure too, so a broken file is tried and reported once.
    file.read = true;
    return face.loaded();
}

FontFace* FontSet::Face(bool wantBold) {
    FontFace& want = wantBold ? bold : regular;
    if (Read(want, wantBold ? boldFile_ : regularFile_)) return &want;
    FontFace& other = wantBold ? regular : bold;
    // When neither face loads, the wanted one is returned unloaded: the result is not null, and
    // its metrics use the fixed shares.
    return Read(other, wantBold ? regularFile_ : boldFile_) ? &other : &want;
}

} // namespace engine
