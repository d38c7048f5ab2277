/*
 * Polls the linked reader's current values every frame and remembers nothing, so a flag that stays
 * set is logged again each frame.
 */
#include "game/input/test_script.h"

#include "engine/core/world.h"
#include "game/input/multi_touch.h"

namespace game {

void TestScript::Reflect(engine::TypeBuilder<TestScript>& t) {
    t.Field("multiTouch", &TestScript::multiTouch);
}

void TestScript::Update() {
    if (!multiTouch) return;
    engine::Log& log = world().log();
    if (multiTouch->IsTap()) log.Info("IsTap");
    if (multiTouch->IsDoubleTap()) log.Info("IsDoubleTap");
    if (multiTouch->IsLongTap()) log.Info("IsLongTap");
    const engine::Vector2 swipe = multiTouch->Swipe();
    if (swipe.x != 0 && swipe.y != 0) {
        // Each axis is logged by itself: a swipe of (30, -5) gives "Swipe Right", then "Swipe
        // Down".
        log.Info(swipe.x > 0 ? "Swipe Right" : "Swipe Left");
        log.Info(swipe.y > 0 ? "Swipe Up" : "Swipe Down");
    }
    // The angle is this frame's change, so it is added to the current rotation.
    if (const float turn = multiTouch->RotateAngle(); turn != 0)
        transform().SetRotation(transform().rotation() *
                                engine::Quaternion::AngleAxis(turn, engine::Vector3::forward()));
}

} // namespace game
