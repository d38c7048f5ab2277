#pragma once
// Buttons and toggles: they take a tap that starts and ends on them, tint their target graphic
// (normal, pressed, not interactable) and press down a little while a finger holds them.
#include "engine/core/field_traits.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_call.h"

#include <vector>

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic; // none: the Image on the same object
    Color normalColor = Color::white();
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
    float pressedScale = 0.95f;
    bool firstFocus = false; // the keys' and pad's focus starts here on its screen (see UiFocus)

    Graphic* graphic() const;
    // The tint its target graphic is drawn with now.
    Color tint() const;
    bool pressed() const { return pressCount_ > 0; }
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

    // A tap on it: what a button or a toggle does then.
    virtual void Click() = 0;

    void OnDisable() override { pressCount_ = 0; }

    template <class T>
    static void ReflectSelectable(TypeBuilder<T>& t) {
        t.Field("interactable", &Selectable::interactable)
            .Field("targetGraphic", &Selectable::targetGraphic)
            .Field("normalColor", &Selectable::normalColor)
            .Field("pressedColor", &Selectable::pressedColor)
            .Field("disabledColor", &Selectable::disabledColor)
            .Field("pressedScale", &Selectable::pressedScale)
            .Field("firstFocus", &Selectable::firstFocus);
    }

private:
    friend class UiSystem;
    int pressCount_ = 0;
};

class Button final : public Selectable {
public:
    std::vector<UiCall> onClick;

    // Calls the bound operations when interactable.
    void Click() override;
    void Awake() override;

    static void Reflect(TypeBuilder<Button>& t);
};

class Toggle final : public Selectable {
public:
    bool isOn = false;
    Ref<Graphic> checkmark; // shown while on
    std::vector<UiCall> onValueChanged;

    // Sets the state; the bound operations hear of a change.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // Flips the state when interactable.
    void Click() override;
    void Awake() override;

    // The image whose sprite shows the state (the target graphic when it is an Image).
    Image* image() const;

    static void Reflect(TypeBuilder<Toggle>& t);

private:
    void ShowState();
};

} // namespace engine
