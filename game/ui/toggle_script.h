#pragma once
// The sprite swap of a settings toggle: checkedImg stands for muted / vibration off.
#include "engine/core/field_traits.h"

namespace game {

class ToggleScript : public engine::Component {
public:
    bool showsChecked = false;
    void ChangeImage(bool isOn) { showsChecked = isOn; }
    static void Reflect(engine::TypeBuilder<ToggleScript>&) {}
};

} // namespace game
