/*
 * Finds a graphic's rectangle, limits the fill amount and lists the fields scene files can set on
 * images and texts. Each Reflect adds the shared graphic fields before its own.
 */
#include "engine/ui/graphic.h"

#include "engine/core/field_traits.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

float Image::clampedFillAmount() const {
    // Code can write the public field without SetFillAmount, so it is checked on reading: 1.5
    // becomes 1, while NaN and infinity count as 0.
    return std::isfinite(fillAmount) ? Clamp01(fillAmount) : 0.0f;
}

void Image::Reflect(TypeBuilder<Image>& t) {
    ReflectGraphic(t);
    t.Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
}

void Text::Reflect(TypeBuilder<Text>& t) {
    ReflectGraphic(t);
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("bold", &Text::bold)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("shrinkToFit", &Text::shrinkToFit);
}

} // namespace engine
