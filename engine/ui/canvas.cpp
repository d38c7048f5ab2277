#include "engine/ui/canvas.h"

#include "engine/core/field_traits.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/ui/ui_system.h"

#include <cmath>

namespace engine {

float CanvasScaleFactor(Vector2 screen, Vector2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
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
    return {size * -0.5f, size};
}

void Canvas::ApplyLayout() {
    Vector2 screen = ScreenSize(world());
    float s = scaleFactor();
    transform().SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
    transform().SetRotation(Quaternion::identity());
    transform().SetLocalScale({s, s, 1});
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
