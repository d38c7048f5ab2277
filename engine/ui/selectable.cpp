/*
 * Gives buttons and toggles their tint and their answer to a tap. Click does nothing unless the
 * control is interactable and enabled; a button then invokes its bound operations, while a toggle
 * flips its state through SetIsOn, which invokes them on a change. Both setters update the
 * checkmark through ShowState.
 */
#include "engine/ui/selectable.h"

#include "engine/core/world.h"

namespace engine {

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Image>();
}

Color Selectable::tint() const {
    // Not interactable outranks pressed.
    if (!interactable) return disabledColor;
    return pressed() ? pressedColor : normalColor;
}

void Button::Click() {
    if (!IsInteractable()) return;
    InvokeUiCalls(world(), onClick, std::monostate{}, Cat("button \"", gameObject().name, "\""));
}

void Button::Awake() {
    CheckUiCalls(world(), onClick, Cat("button \"", gameObject().name, "\""));
}

void Button::Reflect(TypeBuilder<Button>& t) {
    ReflectSelectable(t);
    t.Field("onClick", &Button::onClick);
}

Image* Toggle::image() const {
    return dynamic_cast<Image*>(graphic());
}

void Toggle::ShowState() {
    if (Graphic* g = checkmark.get()) g->hiddenByToggle_ = !isOn;
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    ShowState();
}

void Toggle::SetIsOn(bool on) {
    // An operation that sets the same state again ends here, so it causes no further calls.
    if (on == isOn) return;
    // The state changes before the calls, so operations that read isOn see the new value.
    SetIsOnWithoutNotify(on);
    InvokeUiCalls(world(), onValueChanged, on, Cat("toggle \"", gameObject().name, "\""));
}

void Toggle::Click() {
    if (!IsInteractable()) return;
    SetIsOn(!isOn);
}

void Toggle::Awake() {
    // A value loaded straight into isOn has not passed through a setter, so the checkmark is
    // matched to it here.
    ShowState();
    CheckUiCalls(world(), onValueChanged, Cat("toggle \"", gameObject().name, "\""));
}

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    ReflectSelectable(t);
    t.Field("isOn", &Toggle::isOn)
        .Field("checkmark", &Toggle::checkmark)
        .Field("onValueChanged", &Toggle::onValueChanged);
}

} // namespace engine
