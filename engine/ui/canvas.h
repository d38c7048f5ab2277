#pragma once
// The root of a screen's UI: lays its elements out in reference pixels (1080×1920 portrait by default)
// and scales them to the real screen, blending between matching its width and its height.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class UiSystem;

class Canvas final : public Component {
public:
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f; // 0: width, 1: height
    int sortingOrder = 0;            // higher draws on top

    // Reference pixels to screen pixels.
    float scaleFactor() const;
    // The canvas's rectangle in reference pixels (the whole screen), relative to its centre.
    UiRect rect() const;
    // Places the canvas's own transform over the screen.
    void ApplyLayout();

    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

    static void Reflect(TypeBuilder<Canvas>& t);

private:
    friend class UiSystem;
    UiSystem* tracker_ = nullptr;
};

float CanvasScaleFactor(Vector2 screen, Vector2 reference, float match);

} // namespace engine
