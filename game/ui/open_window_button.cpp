/*
 * Keeps a button's new-item badge in step with `haveNewItem`, once at Awake and again at each
 * HaveNewItem call.
 */
#include "game/ui/open_window_button.h"

#include "engine/ui/graphic.h"

namespace game {

void OpenWindowButton::Reflect(engine::TypeBuilder<OpenWindowButton>& t) {
    t.Field("haveNewItem", &OpenWindowButton::haveNewItem)
        .Field("img", &OpenWindowButton::img)
        .Method("OpenStorage", &OpenWindowButton::OpenStorage);
}

void OpenWindowButton::Awake() {
    if (img) img->SetEnabled(haveNewItem);
}

void OpenWindowButton::HaveNewItem(bool isNew) {
    // The flag is stored even without an image, as callers read it.
    haveNewItem = isNew;
    if (img) img->SetEnabled(isNew);
}

} // namespace game
