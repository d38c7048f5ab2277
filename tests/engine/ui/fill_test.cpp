// How much of an image a fill amount shows.
#include "engine/ui/image_fill.h"
#include "tests/engine/ui/ui_fixture.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using engine::FillMethod;
using engine::FillTriangles;
using engine::Vector2;

// Checks the triangles that show a fill amount, first as plain shapes in a square from 0, 0 to 1,
// 1, then as the width of a drawn image. Shapes are judged by their area, by their bounding box
// and by where a radial fill's hand ends. The box starts turned inside out so that the first point
// sets its four sides. The last test changes the image's field and builds the draw list again to
// see the new width.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Box Extent(const std::vector<Vector2>& pts) {
    // With no points the box stays inside out, so an empty fill cannot pass for one of the
    // expected boxes.
    Box b;
    for (Vector2 p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// The whole square has area 1, so the area covered equals the amount: 0.3 has to cover 0.3 from
// either origin.
TEST(Fill, BarsCoverTheirAmountOfTheImage) {
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical})
        for (int origin = 0; origin < 2; ++origin)
            for (float amount : {0.0f, 0.01f, 0.3f, 0.5f, 0.74f, 0.999f, 1.0f})
                EXPECT_NEAR(engine::TrianglesArea(FillTriangles(m, origin, true, amount)), amount, 1e-5f)
                    << static_cast<int>(m) << " origin " << origin << " amount " << amount;
}

TEST(Fill, RadialFillSweepsItsAmountOfAFullTurnInsideTheImage) {
    for (int origin = 0; origin < 4; ++origin)
        for (bool cw : {true, false}) {
            float lastArea = 0;
            // The amounts must stay in rising order, because each area is compared with the one
            // before.
            for (float amount : {0.0f, 0.01f, 0.125f, 0.3f, 0.5f, 0.74f, 0.875f, 0.999f, 1.0f}) {
                auto tris = FillTriangles(FillMethod::Radial360, origin, cw, amount);
                float area = engine::TrianglesArea(tris);
                // The hand turns evenly, so the area is the amount where the square's symmetry says so
                // (every eighth of a turn ends on a corner or an edge's middle) and grows in between.
                if (std::fabs(amount * 8 - std::round(amount * 8)) < 1e-6f) {
                    // Of the amounts above, 0, 0.125, 0.5, 0.875 and 1 get here. For 0.3 the
                    // product is 2.4, not a whole number, so only the growth is checked.
                    EXPECT_NEAR(area, amount, 1e-4f);
                }
                EXPECT_GE(area, lastArea - 1e-6f);
                lastArea = area;
                // At 0 there may be no triangle to take a last point from, and at 1 the hand is
                // back where it started.
                if (amount <= 0 || amount >= 1) continue;
                // The hand's end: amount of a turn from the origin edge's middle, in the fill's direction.
                Vector2 end = tris.back() - Vector2{0.5f, 0.5f};
                // The starting angle by origin: 0 is the bottom, 1 the right, 2 the top and 3 the
                // left edge's middle.
                float start = std::array<float, 4>{-90, 0, 90, 180}[static_cast<size_t>(origin)];
                float turned = std::atan2(end.y, end.x) * engine::kRad2Deg - start;
                float expected = amount * 360 * (cw ? -1.0f : 1.0f);
                // atan2 jumps at half a turn, so whole turns are taken out. From the bottom,
                // clockwise by 0.3, the hand ends at 162 degrees: turned is 162 + 90 = 252,
                // expected is -108, and the difference of 360 becomes 0.
                float diff = std::remainder(turned - expected, 360.0f);
                EXPECT_NEAR(diff, 0, 1e-2f) << "origin " << origin << " cw " << cw << " amount " << amount;
                for (Vector2 p : tris) {
                    EXPECT_GE(p.x, -1e-5f);
                    EXPECT_LE(p.x, 1 + 1e-5f);
                    EXPECT_GE(p.y, -1e-5f);
                    EXPECT_LE(p.y, 1 + 1e-5f);
                }
            }
        }
}

TEST(Fill, OutOfRangeAmountsAreClamped) {
    EXPECT_TRUE(FillTriangles(FillMethod::Horizontal, 0, true, -0.5f).empty());
    // NAN fails every ordered comparison and can slip through an ordinary clamp, so it has to be
    // treated as nothing to show.
    EXPECT_TRUE(FillTriangles(FillMethod::Radial360, 0, true, NAN).empty());
    EXPECT_NEAR(engine::TrianglesArea(FillTriangles(FillMethod::Radial360, 2, false, 7)), 1, 1e-5f);
}

TEST(Fill, BarsGrowFromTheirOriginEdge) {
    struct Case {
        FillMethod m;
        int origin;
        Box expected;
    } cases[] = {{FillMethod::Horizontal, 0, {0, 0, 0.3f, 1}},
                 {FillMethod::Horizontal, 1, {0.7f, 0, 1, 1}},
                 {FillMethod::Vertical, 0, {0, 0, 1, 0.3f}},
                 {FillMethod::Vertical, 1, {0, 0.7f, 1, 1}}};
    for (const Case& c : cases) {
        // From origin 1 the bar hangs on the far edge, so 0.3 starts at 1 - 0.3 = 0.7.
        Box b = Extent(FillTriangles(c.m, c.origin, true, 0.3f));
        EXPECT_NEAR(b.x0, c.expected.x0, 1e-5f);
        EXPECT_NEAR(b.y0, c.expected.y0, 1e-5f);
        EXPECT_NEAR(b.x1, c.expected.x1, 1e-5f);
        EXPECT_NEAR(b.y1, c.expected.y1, 1e-5f);
    }
}

TEST(Fill, RadialQuarterSweepsFromTheOriginEdgeInItsDirection) {
    // A quarter from the bottom: clockwise (on screen, y up) goes to the left-bottom quarter.
    struct Case {
        int origin;
        bool cw;
        Box expected;
    } cases[] = {{0, true, {0, 0, 0.5f, 0.5f}},
                 {0, false, {0.5f, 0, 1, 0.5f}},
                 {2, true, {0.5f, 0.5f, 1, 1}},
                 {1, false, {0.5f, 0.5f, 1, 1}},
                 {3, true, {0, 0.5f, 0.5f, 1}}};
    // A quarter turn fills one quarter of the square. From the left edge, origin 3, clockwise
    // leads up to the top edge's middle, so x runs from 0 to 0.5 and y from 0.5 to 1.
    for (const Case& c : cases) {
        Box b = Extent(FillTriangles(FillMethod::Radial360, c.origin, c.cw, 0.25f));
        EXPECT_NEAR(b.x0, c.expected.x0, 1e-5f) << c.origin << c.cw;
        EXPECT_NEAR(b.y0, c.expected.y0, 1e-5f) << c.origin << c.cw;
        EXPECT_NEAR(b.x1, c.expected.x1, 1e-5f) << c.origin << c.cw;
        EXPECT_NEAR(b.y1, c.expected.y1, 1e-5f) << c.origin << c.cw;
    }
}

class FilledImage : public testui::UiFixture {};

TEST_F(FilledImage, TheDrawnBarFollowsTheFillAmountSetFromCode) {
    ASSERT_TRUE(Load(R"(
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [600, 40]},
          {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.25}]}]})"));
    engine::RenderWorld rw;
    engine::SpriteList list;
    auto width = [&] {
        // The same list is used for each build, so a build has to drop the earlier vertices, or
        // the width could never shrink to 0.
        ui.BuildDrawList(rw, list);
        float lo = 1e9f, hi = -1e9f;
        for (auto& v : list.vertices) {
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
        }
        // Without vertices lo and hi keep their starting values and their difference would be a
        // huge negative number.
        return list.vertices.empty() ? 0.0f : hi - lo;
    };
    // A quarter of the 600 wide bar is 150.
    EXPECT_NEAR(width(), 150, 0.01f);
    auto* bar = Get<engine::Image>("Canvas/Bar");
    bar->fillAmount = 0.8f; // written straight into the field, as the game's code does
    EXPECT_NEAR(width(), 480, 0.01f);
    bar->fillAmount = 3;
    EXPECT_NEAR(width(), 600, 0.01f) << "read clamped";
    bar->fillAmount = 0;
    EXPECT_EQ(width(), 0) << "nothing drawn";
}

} // namespace
