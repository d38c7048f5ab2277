#include "engine/render/image_atlas.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
constexpr int kPad = 1;
}

ImageAtlas::ImageAtlas() {
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    white_ = Add(4, 4, white.data());
    // Sample the middle of the square so that filtering never reaches the neighbours.
    const float s = 1.0f / kPageSize;
    white_.u0 = white_.u1 = (white_.x + 2) * s;
    white_.v0 = white_.v1 = (white_.y + 2) * s;
}

bool ImageAtlas::Place(Page& p, int w, int h, int& x, int& y) {
    if (p.cursorX + w + kPad > kPageSize) {
        p.shelfY += p.shelfH + kPad;
        p.shelfH = 0;
        p.cursorX = 0;
    }
    if (p.shelfY + h + kPad > kPageSize || w + kPad > kPageSize) return false;
    x = p.cursorX + kPad;
    y = p.shelfY + kPad;
    p.cursorX += w + kPad;
    p.shelfH = std::max(p.shelfH, h);
    return true;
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
        pages_.push_back({std::vector<uint8_t>(static_cast<size_t>(kPageSize) * kPageSize * 4, 0)});
        if (!Place(pages_.back(), w, h, x, y)) return r;
    }
    Page& p = pages_[page];
    for (int row = 0; row < h; ++row)
        std::memcpy(&p.pixels[(static_cast<size_t>(y + row) * kPageSize + x) * 4],
                    rgba + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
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

} // namespace engine
