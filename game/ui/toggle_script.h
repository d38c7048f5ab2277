#pragma once
// The sprite swap of a settings toggle: checkedImg stands for muted / vibration off. The sound manager
// calls ChangeImage with the setting whenever it changes (loading a save included); the toggle's own
// on state follows, so that the next tap flips the setting.
#include "engine/core/field_traits.h"

namespace engine {
class Sprite;
class Toggle;
} // namespace engine

namespace game {

class ToggleScript : public engine::Component {
public:
    const engine::Sprite* originalImg = nullptr;
    const engine::Sprite* checkedImg = nullptr;
    engine::Ref<engine::Toggle> toggle;
    bool showsChecked = false; // the sprite shown now is checkedImg

    void ChangeImage(bool isOn);

    static void Reflect(engine::TypeBuilder<ToggleScript>& t);
};

} // namespace game
