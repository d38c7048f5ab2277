#pragma once
// A debug companion of the touch reader: logs the taps and swipe directions it sees and turns its own
// object with the two-finger rotation. It plays no part in the game.
#include "engine/core/field_traits.h"

namespace game {

class MultiTouch;

class TestScript : public engine::Component {
public:
    engine::Ref<MultiTouch> multiTouch;

    void Update() override;

    static void Reflect(engine::TypeBuilder<TestScript>& t);
};

} // namespace game
