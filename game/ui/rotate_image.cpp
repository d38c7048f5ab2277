#include "game/ui/rotate_image.h"

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace game {

void RotateImage::Reflect(engine::TypeBuilder<RotateImage>& t) {
    t.Field("rotGo", &RotateImage::rotGo).Field("rotPerSecond", &RotateImage::rotPerSecond);
}

void RotateImage::Awake() {
    if (rotPerSecond == 0) {
        world().log().Warning(engine::Cat("RotateImage on \"", gameObject().name,
                                          "\": rotPerSecond is 0, the image stands still"));
        oneCycleTime = 0;
        return;
    }
    oneCycleTime = 360.0f / std::fabs(rotPerSecond);
}

void RotateImage::Update() {
    const float dt = world().deltaTime();
    timer += dt;
    if (timer > oneCycleTime) {
        timer = 0;
        isLeftTurn = !isLeftTurn;
    }
    if (!rotGo) return;
    const float deg = (isLeftTurn ? 1.0f : -1.0f) * rotPerSecond * dt;
    engine::Transform& tr = rotGo->transform();
    tr.SetRotation(tr.rotation() * engine::Quaternion::AngleAxis(deg, {0, 0, 1}));
}

} // namespace game
