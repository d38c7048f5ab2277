#pragma once
// The "swipe right to play" hint of the main screen: its arrow slides to the right and fades, again
// and again.
#include "engine/core/field_traits.h"

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace game {

class SwipeHint : public engine::Component {
public:
    engine::Ref<engine::RectTransform> arrow;
    engine::Ref<engine::Image> arrowImg;
    float distance = 220; // reference pixels of one slide
    float period = 1.2f;  // seconds of one slide

    void Update() override;

    static void Reflect(engine::TypeBuilder<SwipeHint>& t);

private:
    float timer = 0;
    float startX = 0;
    bool started = false;
};

} // namespace game
