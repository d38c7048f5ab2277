#pragma once
// Triangle meshes and the built-in shapes the town's models are made of. Every shape is flat shaded
// (one normal per face) for the low-poly look, fits the unit cube around the origin (the plane and
// the disc lie flat in it at y = 0) and winds its triangles counter-clockwise about the outward normal.
#include "engine/core/bounds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle
    Bounds bounds;
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// The copy of a flat-shaded mesh (the three corners of each triangle carry its normal) the GPU draws:
// triangles keep their corners and their order, but corners at the same place are shared, and only a
// triangle's last corner (the one a flat value is taken from) must carry the triangle's normal. The
// vertex stage then runs about once per triangle instead of three times. A mesh whose triangles' corners
// disagree on their normal comes back as it is.
MeshData ShareFlatCorners(const MeshData& mesh);

MeshData MakeCube();
MeshData MakeSphere(int segments = 16, int rings = 10);
MeshData MakeCylinder(int segments = 16);
// Diameter 0.5, height 1 (two half-spheres on a cylinder).
MeshData MakeCapsule(int segments = 16, int rings = 8);
MeshData MakeCone(int segments = 16);
MeshData MakePlane();
// A unit cube whose edges are rounded with the given radius.
MeshData MakeRoundedBox(float radius = 0.1f, int segments = 3);
// A flat disc of diameter 1 facing up (blob shadows).
MeshData MakeDisc(int segments = 24);
// A ring of outer diameter 1 around the y axis (donuts, rings).
MeshData MakeTorus(float tubeRadius = 0.15f, int segments = 20, int sides = 10);
// A ramp: the full square at the bottom (y = -0.5) and at the back (z = -0.5), sloping from the back's
// top edge down to the front's bottom edge (noses, windscreens, spoilers, roofs).
MeshData MakeWedge();
// Half an ellipsoid: a disc of diameter 1 at the bottom (y = -0.5) rising to a round top at y = 0.5
// (caps, helmets, hair, lamps); scale y by 0.5 for a true half sphere.
MeshData MakeDome(int segments = 16, int rings = 5);
// A square frustum: the unit square at the bottom, the top face topScale times as wide and deep
// (cabins with sloping windows, hat crowns).
MeshData MakeFrustum(float topScale = 0.6f);
// A cylinder along y whose rims are bevelled with the given radius (tyres, pucks, hat brims).
MeshData MakeRoundedCylinder(float radius = 0.15f, int segments = 16, int bevelSteps = 2);

// A coarser version of a built-in shape, for when the shape is small on screen: its surface lies within
// error of the full shape's everywhere (in the shape's own units, where it fits the unit cube).
struct CoarserMesh {
    MeshData mesh;
    float error = 0;
};
// The coarser versions of a built-in shape, finest first; none for shapes with nothing to leave out.
std::vector<CoarserMesh> MakeCoarserBuiltinMeshes(const std::string& name);

// The names scene files use for the built-in meshes, and a mesh by one of them (empty if unknown).
const std::vector<std::string>& BuiltinMeshNames();
bool IsBuiltinMesh(const std::string& name);
MeshData MakeBuiltinMesh(const std::string& name);

} // namespace engine
