#pragma once
// Draws a sprite's shapes into RGBA pixels (top row first, colour premultiplied by alpha, as all of
// the UI's pictures are), smoothing edges by 4×4 sampling.
#include "engine/ui/sprite.h"

#include <cstdint>
#include <vector>

namespace engine {

std::vector<uint8_t> RasterizeShapes(const std::vector<SpriteShape>& shapes, int width, int height);

// Whether a point (in sprite units, 0 to 1) lies inside a shape.
bool ShapeContains(const SpriteShape& shape, Vector2 p);

} // namespace engine
