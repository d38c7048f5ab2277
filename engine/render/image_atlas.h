#pragma once
// One set of RGBA pages that every sprite and glyph is packed into, so that the whole UI draws from a
// texture or two. Images are packed bottom-left on a skyline (the lowest place each fits), each with a
// ring of clear pixels round it so that filtering never reaches a neighbour. A page keeps its pixels
// only for the rows it has drawn on, in bands allocated as the skyline rises, and remembers which rows
// each addition changed, so that the GPU copy is refreshed row range by row range.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct AtlasRect {
    int page = -1; // -1: did not fit
    int x = 0, y = 0, w = 0, h = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // v0 is the first (top) row
    bool valid() const { return page >= 0; }
};

// Rows [first, end) of a page.
struct AtlasRows {
    int first = 0, end = 0;
    bool empty() const { return end <= first; }
};

class ImageAtlas {
public:
    static constexpr int kPageSize = 1024; // pixels on a side
    static constexpr int kMaxPages = 8;
    static constexpr int kPad = 1;       // clear pixels between images and round the page's edge
    static constexpr int kBandRows = 64; // rows of pixels allocated at a time
    static constexpr size_t kRowBytes = static_cast<size_t>(kPageSize) * 4;

    ImageAtlas();
    // Copies a w×h RGBA image (top row first) into the atlas.
    AtlasRect Add(int w, int h, const uint8_t* rgba);
    // A small opaque white square for solid rectangles (on page 0).
    const AtlasRect& white() const { return white_; }

    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Bumped whenever a page changes.
    int version(int page) const { return pages_[static_cast<size_t>(page)].version; }
    // The rows that hold pixels: every row below is clear and is never part of an image's rectangle.
    int rows(int page) const { return pages_[static_cast<size_t>(page)].rows; }
    // The rows changed after the page stood at version `since` (0: never seen, so all its rows).
    AtlasRows ChangedSince(int page, int since) const;
    // Row y of a page (y < rows(page)), and how many rows from y on lie after it in the same block of
    // memory (each kRowBytes long).
    const uint8_t* Row(int page, int y, int& rowsInBlock) const;
    // The pixel at (x, y), RGBA; clear outside the rows that hold pixels.
    const uint8_t* Pixel(int page, int x, int y) const;

private:
    struct Segment {
        int x = 0, w = 0; // columns [x, x + w)
        int top = 0;      // the first row free above them
    };
    struct Page {
        std::vector<Segment> skyline;
        std::vector<std::unique_ptr<uint8_t[]>> bands; // kBandRows rows each, clear when allocated
        std::vector<AtlasRows> changes;                // the rows each addition changed, in order
        int rows = 0;
        int version = 1; // 1 + the number of additions
    };
    static Page NewPage();
    static bool Place(const Page& p, int w, int h, int& x, int& y);
    static void Occupy(Page& p, int x, int y, int w, int h);
    uint8_t* RowFor(Page& p, int y);
    std::vector<Page> pages_;
    AtlasRect white_;
};

} // namespace engine
