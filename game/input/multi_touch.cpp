#include "game/input/multi_touch.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "engine/ui/ui_query.h"

namespace game {

void MultiTouch::Reflect(engine::TypeBuilder<MultiTouch>& t) {
    t.Field("longTapDuration", &MultiTouch::longTapDuration)
        .Field("minSwipeDistanceInch", &MultiTouch::minSwipeDistanceInch)
        .Field("maxSwipeTime", &MultiTouch::maxSwipeTime)
        .Field("minZoomInch", &MultiTouch::minZoomInch)
        .Field("maxZoomInch", &MultiTouch::maxZoomInch);
}

void MultiTouch::Awake() {
    const engine::Screen screen = engine::ScreenOf(world());
    dpi_ = engine::ScreenDpi(world());
    if (dpi_ != screen.dpi && world().service<engine::TouchInput>())
        world().log().Info(
            engine::Cat("MultiTouch: the screen reports no usable density; taking ", dpi_, " dots per inch"));
    minSwipeDistancePixels = dpi_ * minSwipeDistanceInch;
}

void MultiTouch::Update() {
    if (!world().service<engine::TouchInput>()) return;
    state_.joystick = joystick;
    state_.swipe = swipe;
    const engine::World* w = &world();
    GestureFrame frame{engine::Touches(world()), static_cast<float>(world().time()), dpi_,
                       [w](int finger) { return engine::IsPointerOverGameObject(*w, finger); }};
    GestureSettings settings{longTapDuration, minSwipeDistancePixels, maxSwipeTime, minZoomInch, maxZoomInch};
    ReadGestures(state_, settings, frame);
    joystick = state_.joystick;
    swipe = state_.swipe;
}

} // namespace game
