#pragma once
// Collider geometry as plain data, and the exact tests the queries run on it (rays, spheres, bounds).
#include "engine/core/bounds.h"
#include "engine/core/quaternion.h"

#include <LinearMath/btTransform.h>
#include <cstdint>
#include <memory>

class btCollisionShape;

namespace engine {

enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

// A collider's shape in world units (its object's scale applied). The shape's frame sits at the object's
// origin moved by center, turned like the object.
struct ShapeDesc {
    ColliderShape kind = ColliderShape::Box;
    Vector3 center;       // offset from the object's origin, in the object's axes
    Vector3 halfExtents;  // box
    float radius = 0;     // sphere and capsule
    float halfHeight = 0; // capsule: half the distance between the centres of its two caps
    int axis = 1;         // capsule: 0 x, 1 y, 2 z
    bool operator==(const ShapeDesc&) const = default;
};

// A Bullet shape of the same geometry, centred on the shape's frame.
std::unique_ptr<btCollisionShape> MakeBulletShape(const ShapeDesc& s);
float ShapeVolume(const ShapeDesc& s);

// The world-space box around the shape placed in frame.
Bounds ShapeBounds(const ShapeDesc& s, const btTransform& frame);

// First hit of the ray from + dir * t, 0 <= t <= maxT (dir of unit length), on the shape placed in frame.
// A ray that starts inside the shape does not hit it.
bool RayHitsShape(const ShapeDesc& s, const btTransform& frame, const btVector3& from, const btVector3& dir,
                  float maxT, float& t, btVector3& normal);

// Whether a sphere touches or overlaps the shape placed in frame.
bool SphereTouchesShape(const ShapeDesc& s, const btTransform& frame, const btVector3& center, float radius);

} // namespace engine
