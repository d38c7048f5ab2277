/*
 * Packs images into fixed-size pages and records what changed, so that a copy held elsewhere can
 * catch up. An addition goes to the first page with room: Place finds the spot, Occupy raises the
 * skyline over it, and the pixels are copied into bands through RowFor. Each addition also appends
 * one row range and bumps the page's version, and ChangedSince relies on those two staying in
 * step. A reader passes the version it last saw, then walks the returned rows with Row.
 */
#include "engine/render/image_atlas.h"

#include <algorithm>
#include <cstring>

namespace engine {

ImageAtlas::ImageAtlas() {
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    white_ = Add(4, 4, white.data());
    // Sample the middle of the square so that filtering never reaches the neighbours.
    const float s = 1.0f / kPageSize;
    // The square lands at (1, 1), so both u values are 3/1024: a single point two pixels in from
    // each edge.
    white_.u0 = white_.u1 = (white_.x + 2) * s;
    white_.v0 = white_.v1 = (white_.y + 2) * s;
}

ImageAtlas::Page ImageAtlas::NewPage() {
    Page p;
    // Segments run left to right and cover the full width without gaps; Place and Occupy depend on
    // that.
    p.skyline.push_back({0, kPageSize, 0});
    return p;
}

// The lowest place on the skyline where a w×h image and its ring fit (the leftmost of equals). An image
// at (x, y) claims the columns from x - kPad and the rows from y - kPad up to its own far edges; the
// page's right and bottom edges keep a ring of their own.
bool ImageAtlas::Place(const Page& p, int w, int h, int& x, int& y) {
    // Only the left ring is counted, since the next image to the right brings its own.
    const int boxW = w + kPad;
    int bestTop = kPageSize + 1, bestX = 0;
    for (size_t i = 0; i < p.skyline.size(); ++i) {
        const int left = p.skyline[i].x;
        if (left + boxW + kPad > kPageSize) break;
        int base = 0;
        // The box rests on the highest segment beneath it. With the skyline at 5 over columns 0-4
        // and 0 beyond, a 10×10 image would end at 16 from column 0 but at 11 from column 5, so it
        // goes to (6, 1).
        for (size_t j = i; j < p.skyline.size() && p.skyline[j].x < left + boxW; ++j)
            base = std::max(base, p.skyline[j].top);
        const int top = base + kPad + h;
        if (top + kPad <= kPageSize && top < bestTop) {
            bestTop = top;
            bestX = left;
        }
    }
    if (bestTop > kPageSize) return false;
    x = bestX + kPad;
    y = bestTop - h;
    return true;
}

void ImageAtlas::Occupy(Page& p, int x, int y, int w, int h) {
    const int left = x - kPad, right = x + w, top = y + h;
    std::vector<Segment> next;
    next.reserve(p.skyline.size() + 2);
    bool placed = false;
    for (const Segment& s : p.skyline) {
        const int end = s.x + s.w;
        if (end <= left || s.x >= right) {
            next.push_back(s);
            continue;
        }
        // A segment that sticks out on either side keeps its old height there; the box itself is
        // added once, however many segments it spans. Any gap below it is given up.
        if (s.x < left) next.push_back({s.x, left - s.x, s.top});
        if (!placed) next.push_back({left, right - left, top});
        placed = true;
        if (end > right) next.push_back({right, end - right, s.top});
    }
    // Neighbours at the same height become one segment.
    p.skyline.clear();
    for (const Segment& s : next) {
        if (!p.skyline.empty() && p.skyline.back().top == s.top &&
            p.skyline.back().x + p.skyline.back().w == s.x)
            p.skyline.back().w += s.w;
        else
            p.skyline.push_back(s);
    }
}

uint8_t* ImageAtlas::RowFor(Page& p, int y) {
    const size_t band = static_cast<size_t>(y / kBandRows);
    while (p.bands.size() <= band)
        p.bands.push_back(std::make_unique<uint8_t[]>(kRowBytes * kBandRows)); // clear
    return p.bands[band].get() + static_cast<size_t>(y % kBandRows) * kRowBytes;
}

AtlasRect ImageAtlas::Add(int w, int h, const uint8_t* rgba) {
    AtlasRect r;
    if (w <= 0 || h <= 0 || w + 2 * kPad > kPageSize || h + 2 * kPad > kPageSize) return r;
    int x = 0, y = 0;
    size_t page = 0;
    for (; page < pages_.size(); ++page)
        if (Place(pages_[page], w, h, x, y)) break;
    if (page == pages_.size()) {
        if (static_cast<int>(pages_.size()) >= kMaxPages) return r;
        pages_.push_back(NewPage());
        // The size check above guarantees a fit on an empty page.
        if (!Place(pages_.back(), w, h, x, y)) return r;
    }
    Page& p = pages_[page];
    Occupy(p, x, y, w, h);
    const int oldRows = p.rows;
    p.rows = std::max(p.rows, std::min(kPageSize, y + h + kPad));
    // Row indexes bands without checking, so every band below the row count must be allocated.
    RowFor(p, p.rows - 1); // the clear rows up to the new last one exist
    for (int row = 0; row < h; ++row)
        std::memcpy(RowFor(p, y + row) + static_cast<size_t>(x) * 4, rgba + static_cast<size_t>(row) * w * 4,
                    static_cast<size_t>(w) * 4);
    // The range takes in the ring, and starts no later than the old row count, so newly counted
    // rows are never missed.
    p.changes.push_back({std::min(y - kPad, oldRows), std::min(kPageSize, y + h + kPad)});
    p.version++;
    const float s = 1.0f / kPageSize;
    r.page = static_cast<int>(page);
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.u0 = x * s;
    r.v0 = y * s;
    r.u1 = (x + w) * s;
    r.v1 = (y + h) * s;
    return r;
}

AtlasRows ImageAtlas::ChangedSince(int page, int since) const {
    const Page& p = pages_[static_cast<size_t>(page)];
    if (since <= 0) return {0, p.rows};
    AtlasRows out{p.rows, 0};
    // Entry i took the page from version i + 1 to i + 2, so a reader at version 3 starts at entry
    // 2. The result is one span, which may include unchanged rows between additions.
    for (size_t i = static_cast<size_t>(since - 1); i < p.changes.size(); ++i) {
        out.first = std::min(out.first, p.changes[i].first);
        out.end = std::max(out.end, p.changes[i].end);
    }
    return out.empty() ? AtlasRows{} : out;
}

const uint8_t* ImageAtlas::Row(int page, int y, int& rowsInBlock) const {
    const Page& p = pages_[static_cast<size_t>(page)];
    // The count includes row y itself (58 for y = 70) and may run past rows(page).
    rowsInBlock = kBandRows - y % kBandRows;
    return p.bands[static_cast<size_t>(y / kBandRows)].get() + static_cast<size_t>(y % kBandRows) * kRowBytes;
}

const uint8_t* ImageAtlas::Pixel(int page, int x, int y) const {
    static constexpr uint8_t kClear[4] = {0, 0, 0, 0};
    if (page < 0 || page >= pageCount() || x < 0 || x >= kPageSize || y < 0 || y >= rows(page)) return kClear;
    int block = 0;
    return Row(page, y, block) + static_cast<size_t>(x) * 4;
}

} // namespace engine
