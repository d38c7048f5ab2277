#pragma once
// Builds a Detour navigation mesh from navigation geometry with Recast, in tiles built side by side.
#include "engine/nav/nav_geometry.h"

#include <memory>
#include <string>

class dtNavMesh;

namespace engine {

struct NavBuildSettings {
    float agentRadius = 0.5f;   // kept clear around obstacles and edges
    float agentHeight = 2.0f;   // headroom needed
    float agentClimb = 0.4f;    // highest step walked up
    float agentSlope = 45.0f;   // steepest slope walked, degrees
    float cellSize = 0.25f;     // voxel size on the ground plane
    float cellHeight = 0.1f;    // voxel height
    float minRegionArea = 1.0f; // walkable islands smaller than this (square units) are dropped
    int tileVoxels = 64;        // the mesh is built in square tiles of this many voxels a side
    int workers = 0; // threads that build tiles at once (0: as many as the process may run on, up to 4)
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// Null (err says why) when nothing walkable results.
NavMeshPtr BuildNavMesh(const NavGeometry& g, const NavBuildSettings& s, std::string& err,
                        int* polygons = nullptr);

} // namespace engine
