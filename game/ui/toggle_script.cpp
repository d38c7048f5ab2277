/*
 * Brings a toggle's sprite and on state into line with a setting passed in from outside, and logs
 * the change.
 */
#include "game/ui/toggle_script.h"

#include "engine/core/world.h"
#include "engine/ui/selectable.h"

namespace game {

void ToggleScript::Reflect(engine::TypeBuilder<ToggleScript>& t) {
    t.Field("originalImg", &ToggleScript::originalImg)
        .Field("checkedImg", &ToggleScript::checkedImg)
        .Field("toggle", &ToggleScript::toggle)
        .Method("ChangeImage", &ToggleScript::ChangeImage);
}

void ToggleScript::ChangeImage(bool isOn) {
    showsChecked = isOn;
    if (toggle) {
        if (engine::Image* img = toggle->image()) img->SetSprite(isOn ? checkedImg : originalImg);
        // Set without notifying: the toggle only mirrors a setting that has already changed, and a
        // notification would report it as a new tap.
        toggle->SetIsOnWithoutNotify(isOn);
    }
    world().log().Info(isOn ? "체크" : "해제");
}

} // namespace game
