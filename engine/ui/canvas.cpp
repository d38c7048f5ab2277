/*
 * Fits a canvas laid out in reference pixels to the real screen. The scale factor comes from the
 * screen size, and ApplyLayout writes it to the transform along with the screen's centre.
 */
#include "engine/ui/canvas.h"

#include "engine/core/field_traits.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/ui/ui_system.h"

#include <cmath>

namespace engine {

namespace {
// The very same numbers (the vectors' == allows a tiny difference).
bool SameValue(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool SameValue(Quaternion a, Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

float CanvasScaleFactor(Vector2 screen, Vector2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    // Logarithms make the blend even-handed between growing and shrinking: twice the width and
    // half the height at match 0.5 give 1 and -1, so a scale of 1, where a plain average would
    // give 1.25.
    float w = std::log2(screen.x / reference.x), h = std::log2(screen.y / reference.y);
    return std::exp2(w + (h - w) * Clamp01(match));
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFactor() const {
    return CanvasScaleFactor(ScreenSize(world()), referenceResolution, matchWidthOrHeight);
}

UiRect Canvas::rect() const {
    Vector2 size = ScreenSize(world()) / scaleFactor();
    // Starts half its size left of and below the centre: 1080 by 1920 starts at (-540, -960).
    return {size * -0.5f, size};
}

void Canvas::ApplyLayout() {
    Vector2 screen = ScreenSize(world());
    float s = scaleFactor();
    Transform& t = transform();
    const Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0}, scale{s, s, 1};
    // A top-level canvas over an unchanged screen is left untouched, and so is everything on it.
    const bool top = !t.parent();
    // Under a parent the local values do not tell where the canvas is in the world, so position
    // and rotation are set on every call.
    if (!top || !SameValue(t.localPosition(), centre)) t.SetPosition(centre);
    if (!top || !SameValue(t.localRotation(), Quaternion::identity())) t.SetRotation(Quaternion::identity());
    if (!SameValue(t.localScale(), scale)) t.SetLocalScale(scale);
}

void Canvas::OnEnable() {
    if (!tracker_)
        if (UiSystem* ui = world().service<UiSystem>()) ui->Track(this);
}

void Canvas::OnDisable() {
    if (tracker_) tracker_->Untrack(this);
}

Canvas::~Canvas() {
    if (tracker_) tracker_->Untrack(this);
}

} // namespace engine
