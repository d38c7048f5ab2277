#pragma once
// The part of an image that a fill amount shows, as triangles over the unit square (0 to 1 across the
// image, origin at its lower-left corner): a bar that grows from one edge, or a clock hand that sweeps
// from one edge's middle.
#include "engine/ui/graphic.h"

#include <vector>

namespace engine {

// Three points per triangle; none for an amount of 0.
std::vector<Vector2> FillTriangles(FillMethod method, int origin, bool clockwise, float amount);

// The area those triangles cover (tests, and a check that fills add up).
float TrianglesArea(const std::vector<Vector2>& tris);

} // namespace engine
