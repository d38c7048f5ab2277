/*
 * Keeps copies of navigation meshes together with the geometry and settings they came from, so
 * that equal inputs get their mesh back without a build. Keep copies out the mesh's parameters and
 * tile bytes; Find compares the inputs value by value and assembles a new mesh from those copies,
 * which the caller owns. The entries stand in order of use, the latest at the back, and both
 * methods maintain that order.
 */
#include "engine/nav/nav_mesh_cache.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <algorithm>
#include <cstring>

namespace engine {

namespace {
bool SameSettings(const NavBuildSettings& a, const NavBuildSettings& b) {
    // The number of threads is left out: the mesh does not depend on it.
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight && a.agentClimb == b.agentClimb &&
           a.agentSlope == b.agentSlope && a.cellSize == b.cellSize && a.cellHeight == b.cellHeight &&
           a.minRegionArea == b.minRegionArea && a.tileVoxels == b.tileVoxels;
}

bool SameGeometry(const NavGeometry& a, const NavGeometry& b) {
    // Compared exactly and in order: the same triangles added in another order count as different
    // geometry. Checking the obstacle counts first keeps b.obstacles[i] in range below.
    if (a.verts != b.verts || a.tris != b.tris || a.obstacles.size() != b.obstacles.size()) return false;
    for (size_t i = 0; i < a.obstacles.size(); ++i) {
        const NavFootprint &p = a.obstacles[i], &q = b.obstacles[i];
        if (p.verts != q.verts || p.ymin != q.ymin || p.ymax != q.ymax) return false;
    }
    return true;
}
} // namespace

NavMeshPtr NavMeshCache::Find(const NavGeometry& g, const NavBuildSettings& s, int& polygons) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!SameSettings(entries_[i].settings, s) || !SameGeometry(entries_[i].geometry, g)) continue;
        Entry& e = entries_[i];
        dtNavMeshParams params;
        std::memset(&params, 0, sizeof(params));
        std::copy(e.origin, e.origin + 3, params.orig);
        params.tileWidth = e.tileWidth;
        params.tileHeight = e.tileHeight;
        params.maxTiles = e.maxTiles;
        params.maxPolys = e.maxPolys;
        NavMeshPtr mesh(dtAllocNavMesh());
        if (!mesh || dtStatusFailed(mesh->init(&params))) return nullptr;
        // Added in the order they were first, the tiles take the same places and so the same references.
        for (const std::vector<unsigned char>& t : e.tiles) {
            // The mesh gets its own copy, from Detour's allocator because DT_TILE_FREE_DATA makes
            // the mesh release it with dtFree; the entry's bytes stay for the next hit.
            auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.size()), DT_ALLOC_PERM));
            if (!data) return nullptr;
            std::memcpy(data, t.data(), t.size());
            if (dtStatusFailed(
                    mesh->addTile(data, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
                // A tile that was refused still belongs to this function; those already added are
                // released with the mesh.
                dtFree(data);
                return nullptr;
            }
        }
        polygons = e.polygons;
        // A hit moves to the back, which puts off its removal by Keep.
        if (i + 1 < entries_.size()) {
            Entry used = std::move(e);
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            entries_.push_back(std::move(used));
        }
        return mesh;
    }
    return nullptr;
}

void NavMeshCache::Keep(const NavGeometry& g, const NavBuildSettings& s, const dtNavMesh& mesh,
                        int polygons) {
    Entry e;
    e.geometry = g;
    e.settings = s;
    const dtNavMeshParams& p = *mesh.getParams();
    std::copy(p.orig, p.orig + 3, e.origin);
    e.tileWidth = p.tileWidth;
    e.tileHeight = p.tileHeight;
    e.maxTiles = p.maxTiles;
    e.maxPolys = p.maxPolys;
    e.polygons = polygons;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (t && t->header && t->data) e.tiles.emplace_back(t->data, t->data + t->dataSize);
    }
    // Makes room before adding; the front entry is the one unused for longest.
    if (entries_.size() >= kKept) entries_.erase(entries_.begin());
    entries_.push_back(std::move(e));
}

} // namespace engine
