/*
 * Spaces arrows along the screen border and keeps them below the panels at the top. The work is
 * done in one dimension: BorderDistance turns a screen point into a distance along the box's edge,
 * SpreadOnBorder spaces those distances, and BorderPoint turns them back into points. LateUpdate
 * runs this each frame on the arrows now shown, so their positions and rotations for the frame
 * must be set by then. Its buffers are members, reused from frame to frame.
 */
#include "game/ui/indicator_layout.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace game {

// Counts anticlockwise from box.min: bottom, right, top, left. In a box 100 by 50 from the origin,
// (100, 20) gives 120 and (30, 50) gives 150 + 70 = 220. A point inside the box goes to its
// nearest side, ties in that order. The box must not be inverted, as std::clamp needs its low
// limit no greater than its high one.
float BorderDistance(const BorderBox& box, engine::Vector2 p) {
    const float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    p.x = std::clamp(p.x, box.min.x, box.max.x);
    p.y = std::clamp(p.y, box.min.y, box.max.y);
    const float toBottom = p.y - box.min.y, toRight = box.max.x - p.x, toTop = box.max.y - p.y,
                toLeft = p.x - box.min.x;
    const float nearest = std::min({toBottom, toRight, toTop, toLeft});
    if (nearest == toBottom) return p.x - box.min.x;
    if (nearest == toRight) return w + (p.y - box.min.y);
    if (nearest == toTop) return w + h + (box.max.x - p.x);
    return 2 * w + h + (box.max.y - p.y);
}

// Undoes BorderDistance and wraps distances outside the loop: in a 100 by 50 box at the origin,
// -10 becomes 290, the point (0, 10). A box without a perimeter returns early, as fmod has no
// result for a zero divisor.
engine::Vector2 BorderPoint(const BorderBox& box, float s) {
    const float w = box.max.x - box.min.x, h = box.max.y - box.min.y, perimeter = box.perimeter();
    if (perimeter <= 0) return box.min;
    s = std::fmod(s, perimeter);
    if (s < 0) s += perimeter;
    if (s <= w) return {box.min.x + s, box.min.y};
    if (s <= w + h) return {box.max.x, box.min.y + (s - w)};
    if (s <= 2 * w + h) return {box.max.x - (s - w - h), box.max.y};
    return {box.min.x, box.max.y - (s - 2 * w - h)};
}

std::vector<engine::Vector2> SpreadOnBorder(std::span<const engine::Vector2> points, const BorderBox& box,
                                            float spacing, std::span<const engine::Vector2> bodies,
                                            float bodyGap) {
    BorderSpreadScratch scratch;
    std::vector<engine::Vector2> out;
    SpreadOnBorder(points, box, spacing, bodies, bodyGap, scratch, out);
    return out;
}

// Results come in input order. points must not view out, which is overwritten first while points
// is read again later. bodies takes part only with one entry per point.
void SpreadOnBorder(std::span<const engine::Vector2> points, const BorderBox& box, float spacing,
                    std::span<const engine::Vector2> bodies, float bodyGap, BorderSpreadScratch& scratch,
                    std::vector<engine::Vector2>& out) {
    const size_t n = points.size();
    out.assign(points.begin(), points.end());
    const float perimeter = box.perimeter();
    if (n == 0 || perimeter <= 0) return;
    // More arrows than fit share the loop evenly: four at spacing 100 on a perimeter of 300 get
    // 75.
    spacing = std::min(spacing, perimeter / static_cast<float>(n));

    std::vector<float>& s = scratch.s;
    s.resize(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = BorderDistance(box, points[i]);
    // Ties in input order, so that two arrows at one place do not swap sides from frame to frame.
    std::vector<size_t>& order = scratch.order;
    order.resize(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return s[a] < s[b] || (s[a] == s[b] && a < b); });

    // Cut the loop open in its widest gap and lay the points out along a line from there.
    size_t first = 0;
    // With distances 10, 20 and 290 on a perimeter of 300 the gaps are 20, 10 and 270, so the line
    // starts at 290 and reads 0, 20, 30. Cut at zero instead, 290 and 10 would look far apart.
    float widest = -1;
    for (size_t k = 0; k < n; ++k) {
        const float gap = k == 0 ? s[order[0]] + perimeter - s[order[n - 1]] : s[order[k]] - s[order[k - 1]];
        if (gap > widest) {
            widest = gap;
            first = k;
        }
    }
    std::vector<size_t>& line = scratch.line;
    std::vector<float>& at = scratch.at;
    line.resize(n);
    at.resize(n);
    for (size_t k = 0; k < n; ++k) {
        line[k] = order[(first + k) % n];
        at[k] = s[line[k]] - s[order[first]];
        if (at[k] < 0) at[k] += perimeter;
    }
    // Runs of points closer than the spacing become evenly spaced groups centred on where their
    // points were; a group that reaches its neighbour merges with it.
    using Group = BorderSpreadScratch::Group;
    std::vector<Group>& groups = scratch.groups;
    groups.clear();
    for (size_t k = 0; k < n; ++k) {
        groups.push_back({k, 1, at[k]});
        // With spacing 30, points 0 and 20 merge to start at -5, then 30 joins them: the start is
        // (0 - 10 - 30) / 3 = -13.3, and the group keeps its mean of 16.7. Merging moves a start
        // back, so the group before is checked again.
        while (groups.size() > 1) {
            Group& a = groups[groups.size() - 2];
            const Group& b = groups.back();
            if (a.start + static_cast<float>(a.count) * spacing <= b.start + 1e-4f) break;
            // b lies in groups, so its count is taken before pop_back removes it.
            a.count += b.count;
            groups.pop_back();
            float sum = 0;
            for (size_t j = 0; j < a.count; ++j)
                sum += at[a.begin + j] - static_cast<float>(j) * spacing;
            a.start = sum / static_cast<float>(a.count);
        }
    }
    std::vector<float>& placed = scratch.placed;
    placed.resize(n);
    for (const Group& g : groups)
        for (size_t j = 0; j < g.count; ++j)
            placed[g.begin + j] = g.start + static_cast<float>(j) * spacing;
    // The ends of the line meet again round the loop: when they come too close, spread all evenly.
    if (n > 1 && placed[n - 1] - placed[0] > perimeter - spacing + 1e-3f)
        for (size_t k = 0; k < n; ++k)
            placed[k] = placed[0] + static_cast<float>(k) * perimeter / static_cast<float>(n);
    // Back to input order and to distances from box.min. Values may fall below zero or pass the
    // perimeter; BorderPoint wraps them.
    std::vector<float>& along = scratch.along;
    along.resize(n);
    for (size_t k = 0; k < n; ++k)
        along[line[k]] = placed[k] + s[order[first]];

    // Round a corner two tips far apart along the border can still hold their bodies close together:
    // slide such pairs further apart along the border until the bodies clear each other.
    if (bodies.size() == n && bodyGap > 0) {
        constexpr int kRounds = 12;
        // Pushing one pair apart may bring one of them near a third, hence the rounds; after the
        // last, any overlap left stays.
        for (int round = 0; round < kRounds; ++round) {
            bool moved = false;
            for (size_t i = 0; i < n; ++i)
                for (size_t j = i + 1; j < n; ++j) {
                    const engine::Vector2 bi = BorderPoint(box, along[i]) + bodies[i];
                    const engine::Vector2 bj = BorderPoint(box, along[j]) + bodies[j];
                    const float d = engine::Vector2::Distance(bi, bj);
                    if (d >= bodyGap - 1e-3f) continue;
                    // The shorter way round gives the direction: from 290 to 10 on a perimeter of
                    // 300 is -280, then +20, so j lies ahead and is pushed forward.
                    float ds = std::fmod(along[j] - along[i], perimeter);
                    if (ds > perimeter / 2) ds -= perimeter;
                    if (ds < -perimeter / 2) ds += perimeter;
                    // Each takes half of the shortfall and 0.5 more: 50 apart with a gap of 60
                    // moves each by 5.5.
                    const float push = (bodyGap - d) * 0.5f + 0.5f;
                    along[i] += ds >= 0 ? -push : push;
                    along[j] += ds >= 0 ? push : -push;
                    moved = true;
                }
            if (!moved) break;
        }
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = BorderPoint(box, along[i]);
}

void IndicatorLayout::Reflect(engine::TypeBuilder<IndicatorLayout>& t) {
    t.Field("arrows", &IndicatorLayout::arrows)
        .Field("keepClear", &IndicatorLayout::keepClear)
        .Field("spacing", &IndicatorLayout::spacing)
        .Field("topMargin", &IndicatorLayout::topMargin)
        .Field("bodyOffset", &IndicatorLayout::bodyOffset)
        .Field("bodyGap", &IndicatorLayout::bodyGap);
}

// Fetches the corners only when the panel in this slot, its pose stamp or its rect has changed;
// otherwise the stored edge is returned.
float IndicatorLayout::PanelBottom(size_t i, const engine::RectTransform& panel) {
    if (edges_.size() <= i) edges_.resize(i + 1);
    PanelEdge& e = edges_[i];
    const engine::UiRect r = panel.rect();
    const uint64_t stamp = panel.transform().poseStamp();
    if (e.panel != &panel || e.stamp != stamp || !(r.min.x == e.rectMin.x && r.min.y == e.rectMin.y) ||
        !(r.size.x == e.rectSize.x && r.size.y == e.rectSize.y)) {
        engine::Vector3 corners[4];
        panel.GetWorldCorners(corners);
        e = {&panel, stamp, r.min, r.size, corners[0].y};
    }
    return e.bottom;
}

void IndicatorLayout::LateUpdate() {
    shown_.clear();
    at_.clear();
    // shown_, at_ and later bodies_ share one index per arrow. Hidden arrows are left out and take
    // up no room.
    for (const auto& img : arrows)
        if (img && img->enabled() && img->gameObject().activeInHierarchy()) {
            engine::Transform& t = img->transform();
            shown_.push_back(&t);
            const engine::Vector3 p = t.position();
            at_.push_back({p.x, p.y});
        }
    if (shown_.empty()) return;

    const float scale = transform().lossyScale().x; // reference pixels to screen pixels
    const engine::Vector2 screen = engine::ScreenSize(world());
    BorderBox box{{0, 0}, screen};
    for (size_t i = 0; i < keepClear.size(); ++i) {
        const engine::RectTransform* panel = keepClear[i].get();
        if (!panel || !panel->gameObject().activeInHierarchy()) continue;
        box.max.y = std::min(box.max.y, PanelBottom(i, *panel) - topMargin * scale);
    }
    box.max.y = std::max(box.max.y, screen.y * 0.5f); // never below the middle of the screen
    // Where each arrow's round body sits from its tip: back along the way it points.
    bodies_.clear();
    for (engine::Transform* t : shown_) {
        const engine::Vector3 dir = t->rotation() * engine::Vector3{1, 0, 0};
        bodies_.push_back(engine::Vector2{dir.x, dir.y} * (-bodyOffset * scale));
    }
    SpreadOnBorder(at_, box, spacing * scale, bodies_, bodyGap * scale, scratch_, placed_);
    // Depth and rotation stay as they were; only the place on screen changes.
    for (size_t i = 0; i < shown_.size(); ++i)
        shown_[i]->SetPosition({placed_[i].x, placed_[i].y, shown_[i]->position().z});
}

} // namespace game
