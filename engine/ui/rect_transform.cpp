/*
 * Derives an element's rectangle from its parent's and keeps the transform's local position in
 * step with the anchors. Rectangles resolve upwards: rect asks parentRect, which asks the parent's
 * canvas or RectTransform, and so on up the chain. SetAnchoredPosition and ApplyLayout both record
 * the position and reference they worked with, which lets the next layout tell a move made
 * elsewhere from their own.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/field_traits.h"
#include "engine/render/frame.h"
#include "engine/ui/canvas.h"

#include <cmath>

namespace engine {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

UiRect RectTransform::parentRect() const {
    Transform* p = transform().parent();
    if (!p) return {};
    GameObject& po = p->gameObject();
    // An object with both components answers with its canvas's rectangle.
    if (Canvas* c = po.GetComponent<Canvas>()) return c->rect();
    if (RectTransform* r = po.GetComponent<RectTransform>()) return r->rect();
    return {};
}

UiRect RectTransform::rect() const {
    // Nothing is cached, so each call climbs the chain again; RectIn avoids that when the parent's
    // rectangle is at hand.
    return RectIn(parentRect());
}

UiRect RectTransform::RectIn(const UiRect& parent) const {
    // Anchors that lie apart stretch the element and sizeDelta adds to that. With a parent 800
    // wide, anchors at 0.25 and 0.75 and a sizeDelta of 20, the width is 420; a pivot of 0.5 then
    // puts min.x at -210.
    Vector2 size{parent.size.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
                 parent.size.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    return {{-pivot.x * size.x, -pivot.y * size.y}, size};
}

Vector2 RectTransform::anchorReference() const {
    return AnchorReferenceIn(parentRect());
}

Vector2 RectTransform::AnchorReferenceIn(const UiRect& parent) const {
    // The pivot's fraction is taken between the two anchors: with anchors 0 and 1, pivot 0.25 and
    // a parent from -400 to 400, the reference is -200.
    Vector2 a{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x,
              anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
    return {parent.min.x + parent.size.x * a.x, parent.min.y + parent.size.y * a.y};
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    anchoredPosition = p;
    Vector2 ref = anchorReference();
    Vector3 local = transform().localPosition();
    transform().SetLocalPosition({ref.x + p.x, ref.y + p.y, local.z});
    // Recorded as if a layout had run, so that the next ApplyLayout does not take this write for
    // an outside move.
    laidOut_ = true;
    lastLocal_ = ref + p;
    lastReference_ = ref;
}

void RectTransform::SetSizeWithCurrentAnchors(Vector2 size) {
    UiRect parent = parentRect();
    // The inverse of RectIn: a width of 700 in an 800-wide parent with anchors 0 and 1 stores
    // -100. The transform needs no update, as the reference point does not depend on the size.
    sizeDelta = {size.x - parent.size.x * (anchorMax.x - anchorMin.x),
                 size.y - parent.size.y * (anchorMax.y - anchorMin.y)};
}

void RectTransform::ApplyLayout() {
    ApplyLayout(parentRect());
}

void RectTransform::ApplyLayout(const UiRect& parent) {
    Vector3 local = transform().localPosition();
    Vector2 now{local.x, local.y};
    // Moved through the transform since the last layout: that move becomes the anchored position.
    if (laidOut_ && !(now == lastLocal_)) anchoredPosition = now - lastReference_;
    // An outside move was made against the old reference, so that one is subtracted before the new
    // one is added. With reference 100 and position 110, a move to 130 makes the anchored offset
    // 30; if the reference is now 150, the element lands at 180. On the first layout there is no
    // record, and the anchors overwrite the transform's position.
    Vector2 ref = AnchorReferenceIn(parent);
    Vector2 placed = ref + anchoredPosition;
    // Where it already is, it stays untouched: a still screen leaves its elements' poses unchanged.
    if (placed.x != now.x || placed.y != now.y) transform().SetLocalPosition({placed.x, placed.y, local.z});
    laidOut_ = true;
    lastLocal_ = placed;
    lastReference_ = ref;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    UiRect r = rect();
    Mat4 m = WorldMatrix(transform());
    // The rectangle is relative to the pivot, which is the transform's origin, so its corners go
    // through the matrix as they are.
    out[0] = m.MultiplyPoint3x4({r.min.x, r.min.y, 0});
    out[1] = m.MultiplyPoint3x4({r.min.x, r.max().y, 0});
    out[2] = m.MultiplyPoint3x4({r.max().x, r.max().y, 0});
    out[3] = m.MultiplyPoint3x4({r.max().x, r.min.y, 0});
}

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
    // The element's plane is its local z = 0; solve the 2×2 system of its x and y axes on screen.
    Mat4 m = WorldMatrix(transform());
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(1, 0), d = m.at(1, 1);
    // Column 0 of the matrix is the element's x axis on screen and column 1 its y axis. The
    // determinant vanishes when they fall on one line or one has no length; local is then left
    // unwritten.
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    float px = screen.x - m.at(0, 3), py = screen.y - m.at(1, 3);
    local = {(d * px - b * py) / det, (-c * px + a * py) / det};
    return true;
}

} // namespace engine
