#pragma once
// A half-line in world space: the camera's view rays and the physics queries share it.
#include "engine/core/vector.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction; // unit length
    constexpr Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace engine
