#include "engine/nav/nav_build.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

void NavMeshDeleter::operator()(dtNavMesh* m) const {
    dtFreeNavMesh(m);
}

namespace {
template <class T, void (*Free)(T*)>
struct RcDeleter {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

constexpr unsigned short kWalkFlag = 1;
// Mesh edges longer than this (world units) are split.
constexpr float kMaxEdgeLength = 12.0f;
// An outline may stray from the voxels' edge by at most this many voxels, and by at most this share of the
// agent radius (more would let walkers brush the walls).
constexpr float kMaxContourError = 1.3f;
constexpr float kMaxContourErrorOfRadius = 0.2f;
// Regions smaller than this (square units) join a neighbour.
constexpr float kMergeRegionArea = 25.0f;
// How much of a voxel a voxel kept may come nearer an obstacle than the radius (rounding).
constexpr float kCutTolerance = 0.02f;
} // namespace

NavMeshPtr BuildNavMesh(const NavGeometry& g, const NavBuildSettings& s, std::string& err, int* polygons) {
    if (g.empty()) {
        err = "no walkable ground or obstacles to build from";
        return nullptr;
    }
    const int nverts = static_cast<int>(g.verts.size() / 3), ntris = g.triangleCount();
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = std::max(s.cellSize, 0.01f);
    cfg.ch = std::max(s.cellHeight, 0.01f);
    cfg.walkableSlopeAngle = std::clamp(s.agentSlope, 0.0f, 89.0f);
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentClimb / cfg.ch)));
    cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(s.agentRadius / cfg.cs - 1e-4f)));
    cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / cfg.cs);
    cfg.maxSimplificationError =
        std::min(kMaxContourError, kMaxContourErrorOfRadius * s.agentRadius / cfg.cs);
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(kMergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    // Triangles become walkable where their slope allows. Obstacles are not voxelised: their footprints are
    // cut out below.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, g.tris.data(), ntris,
                            areas.data());
    float lowestFloor = std::numeric_limits<float>::infinity();
    for (int i = 0; i < ntris; ++i) {
        if (areas[static_cast<size_t>(i)] == RC_NULL_AREA) continue;
        for (int k = 0; k < 3; ++k)
            lowestFloor = std::min(
                lowestFloor, g.verts[static_cast<size_t>(g.tris[static_cast<size_t>(i * 3 + k)]) * 3 + 1]);
    }
    if (!std::isfinite(lowestFloor)) {
        err = "nothing is walkable";
        return nullptr;
    }
    rcCalcBounds(g.verts.data(), nverts, cfg.bmin, cfg.bmax);
    // The voxels start just under the lowest walkable top: what lies wholly below it (the underside of the
    // ground) is a ceiling over nothing that can be walked, and is left out. Voxel tops round up to whole
    // cells: put the cell boundaries a hair above the multiples of the cell height, so that a surface at
    // such a height (0, 0.5, 1...) is not lifted by a whole cell.
    cfg.bmin[1] = (std::floor(lowestFloor / cfg.ch) - 0.999f) * cfg.ch;
    cfg.bmax[1] += s.agentHeight; // headroom above the highest top
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0 || cfg.width > 8192 || cfg.height > 8192) {
        err = "the ground is too large for the cell size";
        return nullptr;
    }

    HeightfieldPtr solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        err = "out of memory for the height field";
        return nullptr;
    }
    rcRasterizeTriangles(&ctx, g.verts.data(), nverts, g.tris.data(), areas.data(), ntris, *solid,
                         cfg.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        err = "the compact height field cannot be built";
        return nullptr;
    }
    solid.reset();
    // The agent radius is taken off every edge the voxels show (the ground's rim, ledges, low ceilings);
    // then each obstacle's footprint, grown by the radius with its corners rounded, is cut out wherever an
    // agent standing there would touch the obstacle. That keeps the radius from an obstacle's walls, round
    // its corners too, exactly for walls on voxel boundaries and at most a voxel more for others (eroding
    // voxels would keep the voxel diagonal to a corner, and take a voxel more where a wall cuts one).
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        err = "the walkable area cannot be eroded";
        return nullptr;
    }
    // A voxel is cut out when its centre lies within the radius and half a voxel (less a hair) of the
    // obstacle, so that every voxel kept lies at least the radius clear of it.
    const float cutReach = s.agentRadius + cfg.cs * (0.5f - kCutTolerance);
    for (const NavFootprint& f : g.obstacles) {
        const std::vector<float> grown = GrowConvexXZ(f.verts, cutReach);
        rcMarkConvexPolyArea(&ctx, grown.data(), static_cast<int>(grown.size() / 3), f.ymin - s.agentHeight,
                             f.ymax + cfg.ch, RC_NULL_AREA, *chf);
    }
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        err = "the walkable regions cannot be built";
        return nullptr;
    }
    ContoursPtr cset(rcAllocContourSet());
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) ||
        !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        err = "the polygon mesh cannot be built";
        return nullptr;
    }
    if (pmesh->npolys == 0) {
        err = "nothing is walkable";
        return nullptr;
    }
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    std::copy(pmesh->bmin, pmesh->bmin + 3, params.bmin);
    std::copy(pmesh->bmax, pmesh->bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        err = "the navigation data cannot be made (too many vertices for one tile?)";
        return nullptr;
    }
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        err = "the navigation mesh cannot be set up";
        return nullptr;
    }
    if (polygons) *polygons = pmesh->npolys;
    return mesh;
}

} // namespace engine
