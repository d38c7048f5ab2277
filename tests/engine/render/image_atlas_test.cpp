// The sprite and glyph atlas: where images land, that each keeps a clear ring, and which rows each
// addition changes (what the GPU copy is refreshed with).
#include "engine/render/image_atlas.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::AtlasRect;
using engine::ImageAtlas;

// Packs images into the atlas and reads the pixels back to show that each one is whole, surrounded
// by clear pixels and on the expected page. Fill makes images that can be told apart, Clear tests
// for an untouched pixel, and the packing cases run lists of sizes through Add in a fixed order.
// The last test follows page versions, which a reader of the atlas keeps in order to ask later
// which rows have changed since.
struct Size {
    int w, h, count;
};

// Image i is filled with a colour of its own, so that an image drawn over another shows.
std::vector<uint8_t> Fill(int w, int h, int i) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t p = 0; p < px.size(); p += 4) {
        // Red runs from 1 to 250 and green counts the rounds, so images 50 and 300 share red 51
        // but differ in green, 0 against 1.
        px[p] = static_cast<uint8_t>(1 + i % 250);
        px[p + 1] = static_cast<uint8_t>(i / 250);
        // Changes from pixel to pixel, so an image stored with its pixels shifted would show as
        // well.
        px[p + 2] = static_cast<uint8_t>(p / 4 % 7);
        px[p + 3] = 255;
    }
    return px;
}

bool Clear(const ImageAtlas& a, int page, int x, int y) {
    const uint8_t* p = a.Pixel(page, x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
}

struct PackCase {
    const char* name;
    std::vector<Size> sizes; // added in this order
};

TEST(ImageAtlas, PacksMixedSizesOnOnePageEachWholeWithAClearRing) {
    // The first list alone covers 834,288 of the page's 1,048,576 pixels before any padding, so
    // there is little room to waste.
    const PackCase cases[] = {
        // A big picture first, then glyphs: a packer of fixed-height shelves leaves the space beside the
        // picture empty and needs a second page.
        {"picture then glyphs", {{384, 384, 1}, {96, 96, 8}, {128, 128, 6}, {30, 38, 300}, {48, 60, 60}}},
        {"glyphs then pictures", {{22, 30, 250}, {60, 66, 40}, {128, 128, 10}, {300, 200, 2}}},
        {"tall and wide", {{20, 500, 10}, {500, 20, 10}, {40, 40, 100}}},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageAtlas atlas;
        std::vector<AtlasRect> rects;
        std::vector<std::vector<uint8_t>> images;
        for (const Size& s : c.sizes)
            for (int k = 0; k < s.count; ++k) {
                // The number of rectangles so far is this image's index, so images[i] and rects[i]
                // belong together.
                images.push_back(Fill(s.w, s.h, static_cast<int>(rects.size())));
                rects.push_back(atlas.Add(s.w, s.h, images.back().data()));
            }
        ASSERT_EQ(atlas.pageCount(), 1);
        for (size_t i = 0; i < rects.size(); ++i) {
            const AtlasRect& r = rects[i];
            ASSERT_EQ(r.page, 0) << "image " << i;
            ASSERT_GE(r.x, ImageAtlas::kPad);
            ASSERT_GE(r.y, ImageAtlas::kPad);
            ASSERT_LE(r.x + r.w + ImageAtlas::kPad, ImageAtlas::kPageSize);
            ASSERT_LE(r.y + r.h + ImageAtlas::kPad, atlas.rows(0));
            // Texture coordinates are shares of the full 1024 pixel page, even while fewer rows
            // are in use.
            EXPECT_FLOAT_EQ(r.u0, r.x / 1024.0f);
            EXPECT_FLOAT_EQ(r.v1, (r.y + r.h) / 1024.0f);
            bool whole = true;
            for (int y = 0; y < r.h && whole; ++y)
                for (int x = 0; x < r.w && whole; ++x)
                    whole = std::equal(images[i].begin() + (static_cast<ptrdiff_t>(y) * r.w + x) * 4,
                                       images[i].begin() + (static_cast<ptrdiff_t>(y) * r.w + x) * 4 + 4,
                                       atlas.Pixel(0, r.x + x, r.y + y));
            EXPECT_TRUE(whole) << "image " << i << " is not what was added (another was drawn over it)";
            bool ring = true;
            // Runs one pixel past both sides, so the corners of the ring are checked too.
            for (int x = r.x - 1; x <= r.x + r.w; ++x)
                ring = ring && Clear(atlas, 0, x, r.y - 1) && Clear(atlas, 0, x, r.y + r.h);
            for (int y = r.y - 1; y <= r.y + r.h; ++y)
                ring = ring && Clear(atlas, 0, r.x - 1, y) && Clear(atlas, 0, r.x + r.w, y);
            EXPECT_TRUE(ring) << "image " << i << " at " << r.x << "," << r.y << " touches another";
        }
        // The atlas's own white square shares the page with the images, so packing must not draw
        // over it.
        const AtlasRect& white = atlas.white();
        EXPECT_EQ(atlas.Pixel(0, white.x + 1, white.y + 1)[3], 255) << "the white square survives";
    }
}

TEST(ImageAtlas, APageFullOfImagesOpensAnotherAndTooBigIsRefused) {
    ImageAtlas atlas;
    std::vector<uint8_t> px = Fill(600, 600, 1);
    EXPECT_EQ(atlas.Add(600, 600, px.data()).page, 0);
    // Side by side or stacked, two would need 1200 pixels.
    EXPECT_EQ(atlas.Add(600, 600, px.data()).page, 1) << "two of 600² do not fit 1024²";
    // Earlier pages are tried again after a new one has opened: 600 + 300 leaves 124 pixels for
    // the padding.
    EXPECT_EQ(atlas.Add(300, 300, px.data()).page, 0) << "a smaller one still fits beside the first";
    EXPECT_EQ(atlas.pageCount(), 2);
    std::vector<uint8_t> big(static_cast<size_t>(1023) * 4, 9);
    // With one clear pixel on either side it would need 1025 pixels, one more than the page has.
    EXPECT_FALSE(atlas.Add(1023, 1, big.data()).valid()) << "no room for the ring";
    EXPECT_FALSE(atlas.Add(0, 5, big.data()).valid());
}

TEST(ImageAtlas, EachAdditionReportsTheRowsItChanged) {
    ImageAtlas atlas;
    // Taken from the new atlas rather than assumed, as the starting point for the comparisons
    // below.
    const int start = atlas.version(0);
    EXPECT_EQ(atlas.ChangedSince(0, 0).first, 0) << "never seen: every row that holds pixels";
    EXPECT_EQ(atlas.ChangedSince(0, 0).end, atlas.rows(0));
    EXPECT_TRUE(atlas.ChangedSince(0, start).empty());

    std::vector<uint8_t> tall = Fill(30, 200, 1), small = Fill(20, 20, 2);
    AtlasRect a = atlas.Add(30, 200, tall.data());
    const int afterTall = atlas.version(0);
    // The range is half open: end is one past the last changed row, which is why it can equal
    // rows(0).
    engine::AtlasRows rows = atlas.ChangedSince(0, start);
    EXPECT_LE(rows.first, a.y - ImageAtlas::kPad);
    EXPECT_GE(rows.end, a.y + a.h + ImageAtlas::kPad) << "the clear row under it too";
    EXPECT_EQ(rows.end, atlas.rows(0));
    EXPECT_LT(atlas.rows(0), ImageAtlas::kPageSize / 2) << "rows are kept only as far as they are drawn on";

    AtlasRect b = atlas.Add(20, 20, small.data());
    rows = atlas.ChangedSince(0, afterTall);
    EXPECT_LE(rows.first, b.y - ImageAtlas::kPad);
    EXPECT_GE(rows.end, b.y + b.h + ImageAtlas::kPad);
    // Asked from the version after the tall image, the answer must leave out that image's 200
    // rows.
    EXPECT_LT(rows.end - rows.first, 40) << "a small image changes only its own rows";
    // An older version gives one range that spans the changes made since then.
    rows = atlas.ChangedSince(0, start);
    EXPECT_LE(rows.first, a.y - ImageAtlas::kPad);
    EXPECT_GE(rows.end, a.y + a.h) << "both additions since the start";

    // Every row is reachable in blocks, and the rows past the last drawn one read clear.
    for (int y = 0; y < atlas.rows(0);) {
        int block = 0;
        ASSERT_NE(atlas.Row(0, y, block), nullptr);
        ASSERT_GT(block, 0);
        y += block;
    }
    EXPECT_TRUE(Clear(atlas, 0, 0, atlas.rows(0)));
}

} // namespace
