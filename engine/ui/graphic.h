#pragma once
// What the UI draws: images (a sprite, tinted, optionally filled part-way) and text labels. Both need a
// RectTransform on their object; a raycast target also takes touches (and hides them from the
// two-finger gestures).
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_layout.h"

#include <span>
#include <string>

namespace engine {

class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // Drawn and hit this frame: enabled on an active object and not hidden by its toggle.
    bool visible() const { return isActiveAndEnabled() && !hiddenByToggle_; }

    template <class T>
    static void ReflectGraphic(TypeBuilder<T>& t) {
        t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }

private:
    friend class Toggle;
    bool hiddenByToggle_ = false;
};

enum class ImageType { Simple, Filled };
inline constexpr EnumEntry<ImageType> kImageTypeNames[] = {{"Simple", ImageType::Simple},
                                                           {"Filled", ImageType::Filled}};
constexpr std::span<const EnumEntry<ImageType>> EnumEntries(ImageType) {
    return kImageTypeNames;
}

enum class FillMethod { Horizontal, Vertical, Radial360 };
inline constexpr EnumEntry<FillMethod> kFillMethodNames[] = {{"Horizontal", FillMethod::Horizontal},
                                                             {"Vertical", FillMethod::Vertical},
                                                             {"Radial360", FillMethod::Radial360}};
constexpr std::span<const EnumEntry<FillMethod>> EnumEntries(FillMethod) {
    return kFillMethodNames;
}

class Image final : public Graphic {
public:
    const Sprite* sprite = nullptr;     // none: a plain rectangle in the colour
    ImageType type = ImageType::Simple; // "imageType" in scene files ("type" names the component there)
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1; // read clamped to [0, 1]
    bool fillClockwise = true;
    bool preserveAspect = false;

    float clampedFillAmount() const;
    void SetFillAmount(float f) { fillAmount = Clamp01(f); }
    void SetSprite(const Sprite* s) { sprite = s; }

    static void Reflect(TypeBuilder<Image>& t);
};

class Text final : public Graphic {
public:
    std::string text; // UTF-8
    float fontSize = 40;
    bool bold = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
    // With wrap off: a line wider than the box is drawn smaller, just as wide as the box (a counter
    // that grows past the digits its box was made for stays on one line and inside it).
    bool shrinkToFit = false;

    void SetText(std::string s) { text = std::move(s); }

    static void Reflect(TypeBuilder<Text>& t);

private:
    friend class UiSystem;
    GlyphSizer glyphSizer_; // the size its glyphs are drawn at while it grows or shrinks
};

} // namespace engine
