#pragma once
// The picture that stands for a character or skin model in the screens (a rival's portrait on its
// border arrow).
#include "engine/core/field_traits.h"

namespace engine {
class Sprite;
}

namespace game {

class PrefabImage : public engine::Component {
public:
    const engine::Sprite* resource = nullptr;

    static void Reflect(engine::TypeBuilder<PrefabImage>& t);
};

} // namespace game
