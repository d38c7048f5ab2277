#pragma once
// Where the border arrows of the in-play screen go so that they stay readable: off the panels along the
// top of the screen and apart from each other. The arrows keep the direction they point in; only their
// place along the border changes.
#include "engine/core/field_traits.h"
#include "engine/core/vector.h"

#include <span>
#include <vector>

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace game {

// The rectangle whose border the arrow tips sit on, in screen pixels.
struct BorderBox {
    engine::Vector2 min;
    engine::Vector2 max;
    float perimeter() const { return 2 * ((max.x - min.x) + (max.y - min.y)); }
};

// Distance along the border, counter-clockwise from the lower-left corner, of the border point nearest
// to p once p is clamped into the box.
float BorderDistance(const BorderBox& box, engine::Vector2 p);
// The border point at a distance along it (any distance: it wraps round).
engine::Vector2 BorderPoint(const BorderBox& box, float s);

// Each point moved onto the box's border, then slid along it until neighbours are at least `spacing`
// apart (or evenly spread when the border is too short for that). A point already on the border with
// room round it stays where it is. The result keeps the input's order.
// With `bodies` (one offset per point, from the tip to the centre of the arrow's round body), pairs are
// then slid further apart along the border until their bodies are at least `bodyGap` apart.
std::vector<engine::Vector2> SpreadOnBorder(std::span<const engine::Vector2> points, const BorderBox& box,
                                            float spacing, std::span<const engine::Vector2> bodies = {},
                                            float bodyGap = 0);

// The working lists of SpreadOnBorder, kept by a caller that spreads every frame so that it allocates
// nothing once they have grown to the number of points.
struct BorderSpreadScratch {
    struct Group {
        size_t begin, count;
        float start; // where its first point goes
    };
    std::vector<float> s, at, placed, along;
    std::vector<size_t> order, line;
    std::vector<Group> groups;
};
// The same, into `out`, with the working lists in `scratch`.
void SpreadOnBorder(std::span<const engine::Vector2> points, const BorderBox& box, float spacing,
                    std::span<const engine::Vector2> bodies, float bodyGap, BorderSpreadScratch& scratch,
                    std::vector<engine::Vector2>& out);

// After the arrows have placed themselves this frame, moves the shown ones below the panels along the top
// of the screen and apart from each other along the border.
class IndicatorLayout : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> arrows; // each on the arrow's own element, which is moved
    std::vector<engine::Ref<engine::RectTransform>> keepClear; // panels along the top of the screen
    float spacing = 150;    // reference pixels between two arrow tips along the border
    float bodyOffset = 100; // reference pixels from an arrow's tip back to the centre of its round body
    float bodyGap = 140;    // reference pixels between the centres of two arrows' bodies
    float topMargin = 80;   // reference pixels between the lowest panel and the arrow tips below it

    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<IndicatorLayout>& t);

private:
    // The lowest edge of a panel, in screen pixels, worked out again only when the panel's world pose
    // or its rectangle has changed.
    struct PanelEdge {
        const engine::RectTransform* panel = nullptr;
        uint64_t stamp = ~uint64_t{0};
        engine::Vector2 rectMin, rectSize;
        float bottom = 0;
    };
    float PanelBottom(size_t i, const engine::RectTransform& panel);
    std::vector<PanelEdge> edges_;
    // Kept from frame to frame so that the layout allocates nothing while it runs.
    std::vector<engine::Transform*> shown_;
    std::vector<engine::Vector2> at_, bodies_, placed_;
    BorderSpreadScratch scratch_;
};

} // namespace game
