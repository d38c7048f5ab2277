#pragma once
// What a navigation mesh is built from: the triangles of what may be walked on, in world space (their slope
// decides where), and the footprints of obstacles, which are cut out of the mesh with the agent radius
// round them.
#include "engine/physics/shapes.h"

#include <vector>

namespace engine {

struct NavFootprint {
    std::vector<float> verts; // convex polygon, (x, y, z) per corner (y unused)
    float ymin = 0, ymax = 0;
};

struct NavGeometry {
    std::vector<float> verts; // (x, y, z) per vertex
    std::vector<int> tris;    // three vertex indices per triangle
    std::vector<NavFootprint> obstacles;

    int triangleCount() const { return static_cast<int>(tris.size() / 3); }
    bool empty() const { return tris.empty() && obstacles.empty(); }
};

// Adds a collider's shape, placed in frame: its triangles, or an obstacle's footprint.
void AddShape(NavGeometry& g, const ShapeDesc& shape, const btTransform& frame, bool obstacle);

// The convex hull of points on the xz plane (y dropped), counter-clockwise seen from above.
std::vector<float> ConvexHullXZ(const std::vector<btVector3>& points);

// A convex polygon of ConvexHullXZ's form grown by distance on every side, its corners rounded: a polygon
// that holds every point within distance of the given one.
std::vector<float> GrowConvexXZ(const std::vector<float>& polygon, float distance);

} // namespace engine
