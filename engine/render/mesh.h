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

// The names scene files use for the built-in meshes, and a mesh by one of them (empty if unknown).
const std::vector<std::string>& BuiltinMeshNames();
bool IsBuiltinMesh(const std::string& name);
MeshData MakeBuiltinMesh(const std::string& name);

} // namespace engine
