#pragma once
// The colours that tell the four trucks of a stage (and their owners) apart, and how near two colours
// look to a person: CIE L*a*b* from sRGB and the plain (CIE76) distance in it.
#include "engine/core/color.h"

#include <span>

namespace game {

struct Lab {
    float L = 0, a = 0, b = 0;
};

// sRGB (0..1, alpha ignored) to CIE L*a*b* under the D65 white.
Lab ToLab(engine::Color c);
// CIE76: the straight distance in L*a*b*; about 2.3 is the smallest difference a person notices.
float LabDistance(engine::Color a, engine::Color b);
// The index of the colour of palette nearest to c as a person sees it (-1 for an empty palette).
int NearestColor(std::span<const engine::Color> palette, engine::Color c);

} // namespace game
