/*
 * Projects the player and two targets to the screen each frame, then lets one shared helper turn,
 * show or hide and place the arrow of each target. The projected points are kept in the component,
 * and each arrow's direction is taken between them. An arrow's place is worked out separately,
 * from the target's viewport point clamped by ClampToViewport.
 */
#include "game/ui/three_to_two_example.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/indicator_math.h"

namespace game {

void ThreeToTwoExample::Reflect(engine::TypeBuilder<ThreeToTwoExample>& t) {
    t.Field("black3", &ThreeToTwoExample::black3)
        .Field("red3", &ThreeToTwoExample::red3)
        .Field("player3", &ThreeToTwoExample::player3)
        .Field("indicateRed", &ThreeToTwoExample::indicateRed)
        .Field("indicateBlk", &ThreeToTwoExample::indicateBlk);
}

engine::Vector2 ThreeToTwoExample::Reposition(engine::Vector2 p) {
    return ClampToViewport(p);
}

namespace {
engine::Vector2 Flat(engine::Vector3 v) {
    return {v.x, v.y};
}

void Point(const engine::Camera& cam, engine::RectTransform* arrow, const engine::GameObject* target,
           engine::Vector2 from, engine::Vector2 to, engine::Vector2 screen) {
    // A missing arrow or target skips the whole step, so an arrow whose target is gone keeps its
    // last pose and visibility.
    if (!arrow || !target) return;
    arrow->transform().SetRotation(ScreenArrowRotation(from, to));
    arrow->gameObject().SetActive(IsOffScreen({to.x, to.y, 0}, screen));
    // Clamping is done in viewport units, so the result has to be scaled back to screen units
    // before it can be the arrow's position. This runs for a hidden arrow too, which is therefore
    // already in place when it is shown.
    engine::Vector2 v = ClampToViewport(Flat(cam.WorldToViewportPoint(target->transform().position())));
    engine::Vector3 at = cam.ViewportToScreenPoint({v.x, v.y, 0});
    arrow->transform().SetPosition({at.x, at.y, 0});
}
} // namespace

void ThreeToTwoExample::Update() {
    engine::Camera* cam = engine::MainCamera(world());
    if (!cam || !player3) return;
    if (black3) black2 = Flat(cam->WorldToScreenPoint(black3->transform().position()));
    if (red3) red2 = Flat(cam->WorldToScreenPoint(red3->transform().position()));
    // All three points must be fresh before Point runs, since it takes the directions from them.
    player2 = Flat(cam->WorldToScreenPoint(player3->transform().position()));
    const engine::Vector2 screen = engine::ScreenSize(world());
    Point(*cam, indicateRed.get(), red3.get(), player2, red2, screen);
    Point(*cam, indicateBlk.get(), black3.get(), player2, black2, screen);
}

} // namespace game
