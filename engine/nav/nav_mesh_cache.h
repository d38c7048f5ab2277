#pragma once
// The navigation meshes built last, each kept with exactly what it was built from: a stage loaded again (the
// main screen's town after every stage, a stage played again) takes its mesh from here instead of building
// it afresh. Only the very same geometry and settings find a mesh; any change at all builds anew.
#include "engine/nav/nav_build.h"

#include <cstddef>
#include <vector>

class dtNavMesh;

namespace engine {

class NavMeshCache {
public:
    // A copy of the mesh built from g with s, or null when none was kept for exactly those.
    NavMeshPtr Find(const NavGeometry& g, const NavBuildSettings& s, int& polygons);
    // Keeps a copy of mesh, built from g with s; the one used longest ago goes once kKept are held.
    void Keep(const NavGeometry& g, const NavBuildSettings& s, const dtNavMesh& mesh, int polygons);

    static constexpr size_t kKept = 2; // the main screen's town and the stage in play

private:
    struct Entry {
        NavGeometry geometry;
        NavBuildSettings settings;
        float origin[3] = {0, 0, 0}; // the mesh's tile grid: where it starts and how large its tiles are
        float tileWidth = 0, tileHeight = 0;
        int maxTiles = 0, maxPolys = 0;
        std::vector<std::vector<unsigned char>> tiles; // in the order they were added
        int polygons = 0;
    };
    std::vector<Entry> entries_; // the one used last at the back
};

} // namespace engine
