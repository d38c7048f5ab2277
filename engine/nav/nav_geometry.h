#pragma once
// What a navigation mesh is built from: triangles in world space, each either a candidate for walking
// (its slope decides) or part of an obstacle, and the obstacles' footprints, carved out of the mesh.
#include "engine/physics/shapes.h"

#include <cstdint>
#include <vector>

namespace engine {

struct NavFootprint {
    std::vector<float> verts; // convex polygon, (x, y, z) per corner (y unused)
    float ymin = 0, ymax = 0;
};

struct NavGeometry {
    std::vector<float> verts;      // (x, y, z) per vertex
    std::vector<int> tris;         // three vertex indices per triangle
    std::vector<uint8_t> walkable; // per triangle: 1 may be walked on, 0 obstacle
    std::vector<NavFootprint> obstacles;

    int triangleCount() const { return static_cast<int>(walkable.size()); }
    bool empty() const { return walkable.empty(); }
};

// Adds a collider's shape, placed in frame, as triangles; an obstacle also adds its footprint.
void AddShape(NavGeometry& g, const ShapeDesc& shape, const btTransform& frame, bool obstacle);

// The convex hull of points on the xz plane (y dropped), counter-clockwise seen from above.
std::vector<float> ConvexHullXZ(const std::vector<btVector3>& points);

} // namespace engine
