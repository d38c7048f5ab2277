#pragma once
// The rectangle of a UI element, placed in its parent's rectangle by anchors (fractions of the parent),
// a pivot (the point of the element that sits at its position) and a size. The object's transform
// carries the result: local position (in the parent's units, from the parent's pivot), local scale and
// rotation, so code may move an element through its transform as well; the next layout keeps the move.
// A canvas's units are reference pixels; the canvas scales them to the screen.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {

struct UiRect {
    Vector2 min; // lower-left corner, relative to the element's pivot
    Vector2 size;
    Vector2 max() const { return min + size; }
    Vector2 center() const { return min + size * 0.5f; }
    bool Contains(Vector2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    // The element's rectangle in its own units (from the parent's current rectangle).
    UiRect rect() const;
    // The same, given the parent's rectangle.
    UiRect RectIn(const UiRect& parent) const;
    // The parent's rectangle: of its RectTransform, of its canvas, or empty.
    UiRect parentRect() const;
    // Where the pivot goes in the parent's units, without the anchored offset.
    Vector2 anchorReference() const;
    Vector2 AnchorReferenceIn(const UiRect& parent) const;

    void SetAnchoredPosition(Vector2 p);
    void SetSizeWithCurrentAnchors(Vector2 size);

    // Writes the transform's local position from the anchors (keeping a move made through the
    // transform since the last layout).
    void ApplyLayout();
    void ApplyLayout(const UiRect& parent); // the parent's rectangle already known

    // The four corners (lower-left, upper-left, upper-right, lower-right) in screen pixels.
    void GetWorldCorners(Vector3 out[4]) const;
    // A screen point in the element's own units; false when the element is edge-on.
    bool ScreenToLocal(Vector2 screen, Vector2& local) const;

    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    bool laidOut_ = false;
    Vector2 lastLocal_;
    Vector2 lastReference_;
};

} // namespace engine
