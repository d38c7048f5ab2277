#pragma once
// One set of RGBA pages that every sprite and glyph is packed into, so that the whole UI draws from a
// texture or two. Rows are packed on shelves; the GPU copy of a page is refreshed when it changes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct AtlasRect {
    int page = -1; // -1: did not fit
    int x = 0, y = 0, w = 0, h = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // v0 is the first (top) row
    bool valid() const { return page >= 0; }
};

class ImageAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 8;

    ImageAtlas();
    // Copies a w×h RGBA image (top row first) into the atlas.
    AtlasRect Add(int w, int h, const uint8_t* rgba);
    // A small opaque white square for solid rectangles (on page 0).
    const AtlasRect& white() const { return white_; }

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const uint8_t* pixels(int page) const { return pages_[static_cast<size_t>(page)].pixels.data(); }
    // Bumped whenever a page changes.
    int version(int page) const { return pages_[static_cast<size_t>(page)].version; }

private:
    struct Page {
        std::vector<uint8_t> pixels;
        int shelfY = 0, shelfH = 0, cursorX = 0;
        int version = 1;
    };
    bool Place(Page& p, int w, int h, int& x, int& y);
    std::vector<Page> pages_;
    AtlasRect white_;
};

} // namespace engine
