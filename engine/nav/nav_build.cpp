#include "engine/nav/nav_build.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <cmath>
#include <cstring>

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
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(g.verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Voxel tops round up to whole cells: put the cell boundaries a hair above the multiples of the cell
    // height, so that a surface at such a height (0, 0.5, 1...) is not lifted by a whole cell.
    cfg.bmin[1] = (std::floor(cfg.bmin[1] / cfg.ch) - 0.999f) * cfg.ch;
    cfg.bmax[1] += s.agentHeight; // headroom above the highest top
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0 || cfg.width > 8192 || cfg.height > 8192) {
        err = "the ground is too large for the cell size";
        return nullptr;
    }

    rcContext ctx(false);
    HeightfieldPtr solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        err = "out of memory for the height field";
        return nullptr;
    }
    // Triangles of walkable ground become walkable where their slope allows; obstacles never do.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, g.tris.data(), ntris,
                            areas.data());
    for (int i = 0; i < ntris; ++i)
        if (!g.walkable[static_cast<size_t>(i)]) areas[static_cast<size_t>(i)] = RC_NULL_AREA;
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
    // Obstacles are cut out down to the ground before the agent radius is taken off every edge, so that
    // the radius applies around them too.
    for (const NavFootprint& f : g.obstacles)
        rcMarkConvexPolyArea(&ctx, f.verts.data(), static_cast<int>(f.verts.size() / 3), f.ymin - cfg.ch,
                             f.ymax + cfg.ch, RC_NULL_AREA, *chf);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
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
