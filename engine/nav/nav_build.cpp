#include "engine/nav/nav_build.h"

#include "engine/core/processors.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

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
// How much of a voxel a voxel kept may come nearer an obstacle than the radius (rounding).
constexpr float kCutTolerance = 0.02f;
// Threads that build tiles at once, the caller's included.
constexpr int kMaxWorkers = 4;
// The smallest tile side, in voxels.
constexpr int kMinTileVoxels = 16;

// What every tile is built from: the geometry, the areas of its triangles, the obstacles' cut outlines.
struct TileInput {
    const NavGeometry& g;
    const NavBuildSettings& s;
    rcConfig cfg; // the whole field's; a tile's is this one cut to its square
    std::vector<unsigned char> areas;
    std::vector<float> triBounds;            // per triangle: min x, min z, max x, max z
    std::vector<std::vector<float>> outline; // per obstacle: its footprint grown by the cut reach
    int tilesX = 0, tilesZ = 0;
};

// One tile's navigation data (null with no error when nothing in it is walkable).
struct TileOutput {
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    const char* error = nullptr;
};

// Builds the tile at (tx, tz): its square of voxels and a border as wide as the erosion and a little more,
// so that the tile's walkable edge is found where the whole field's would be.
void BuildTile(const TileInput& in, int tx, int tz, rcContext& ctx, TileOutput& out) {
    const NavGeometry& g = in.g;
    const NavBuildSettings& s = in.s;
    rcConfig cfg = in.cfg;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
    const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = in.cfg.bmin[0] + static_cast<float>(tx) * tileWorld - pad;
    cfg.bmin[2] = in.cfg.bmin[2] + static_cast<float>(tz) * tileWorld - pad;
    cfg.bmax[0] = cfg.bmin[0] + tileWorld + 2 * pad;
    cfg.bmax[2] = cfg.bmin[2] + tileWorld + 2 * pad;

    std::vector<int> tris;
    std::vector<unsigned char> areas;
    for (int i = 0, n = g.triangleCount(); i < n; ++i) {
        const float* b = &in.triBounds[static_cast<size_t>(i) * 4];
        if (b[0] > cfg.bmax[0] || b[2] < cfg.bmin[0] || b[1] > cfg.bmax[2] || b[3] < cfg.bmin[2]) continue;
        tris.insert(tris.end(), g.tris.begin() + i * 3, g.tris.begin() + i * 3 + 3);
        areas.push_back(in.areas[static_cast<size_t>(i)]);
    }
    if (areas.empty()) return;
    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        out.error = "out of memory for the height field";
        return;
    }
    rcRasterizeTriangles(&ctx, g.verts.data(), static_cast<int>(g.verts.size() / 3), tris.data(),
                         areas.data(), static_cast<int>(areas.size()), *solid, cfg.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        out.error = "the compact height field cannot be built";
        return;
    }
    solid.reset();
    // The agent radius is taken off every edge the voxels show (the ground's rim, ledges, low ceilings);
    // then each obstacle's footprint, grown by the radius with its corners rounded, is cut out wherever an
    // agent standing there would touch the obstacle. That keeps the radius from an obstacle's walls, round
    // its corners too, exactly for walls on voxel boundaries and at most a voxel more for others (eroding
    // voxels would keep the voxel diagonal to a corner, and take a voxel more where a wall cuts one).
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        out.error = "the walkable area cannot be eroded";
        return;
    }
    for (size_t i = 0; i < g.obstacles.size(); ++i) {
        const NavFootprint& f = g.obstacles[i];
        const std::vector<float>& outline = in.outline[i];
        rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(outline.size() / 3),
                             f.ymin - s.agentHeight, f.ymax + cfg.ch, RC_NULL_AREA, *chf);
    }
    // The walkable ground is split into regions that each lie flat in one layer, swept row by row. In a
    // town of streets this gives fewer and larger polygons than growing regions from the middle of the
    // open ground (so a walker's way crosses fewer of them), and needs no distance field.
    if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) {
        out.error = "the walkable regions cannot be built";
        return;
    }
    ContoursPtr cset(rcAllocContourSet());
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!cset || !pmesh || !dmesh ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) ||
        !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        out.error = "the polygon mesh cannot be built";
        return;
    }
    if (pmesh->npolys == 0) return;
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
    params.tileX = tx;
    params.tileY = tz;
    std::copy(pmesh->bmin, pmesh->bmin + 3, params.bmin);
    std::copy(pmesh->bmax, pmesh->bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        out.error = "the navigation data cannot be made (too many vertices in a tile?)";
        return;
    }
    out.polygons = pmesh->npolys;
}

// Builds every tile, on up to kMaxWorkers threads. Each tile is built from the same input alone, so the
// result does not depend on how many threads there are or on their timing.
void BuildTiles(const TileInput& in, int workers, std::vector<TileOutput>& out) {
    std::atomic<int> next{0};
    const int count = static_cast<int>(out.size());
    auto work = [&] {
        rcContext ctx(false);
        for (int i; (i = next.fetch_add(1)) < count;)
            BuildTile(in, i % in.tilesX, i / in.tilesX, ctx, out[static_cast<size_t>(i)]);
    };
    const int wanted = std::min({workers, count, kMaxWorkers});
    std::vector<std::thread> threads;
#ifndef __EMSCRIPTEN__ // a web page has one thread
    for (int w = 1; w < wanted; ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads: the ones there (and this one) build the rest
        }
    }
#else
    (void)wanted;
#endif
    work();
    for (std::thread& t : threads)
        t.join();
}
} // namespace

NavMeshPtr BuildNavMesh(const NavGeometry& g, const NavBuildSettings& s, std::string& err, int* polygons) {
    if (g.empty()) {
        err = "no walkable ground or obstacles to build from";
        return nullptr;
    }
    const int nverts = static_cast<int>(g.verts.size() / 3), ntris = g.triangleCount();
    TileInput in{g, s, {}, {}, {}, {}, 0, 0};
    rcConfig& cfg = in.cfg;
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
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.tileSize = std::max(kMinTileVoxels, s.tileVoxels);
    // Triangles become walkable where their slope allows. Obstacles are not voxelised: their footprints are
    // cut out.
    in.areas.assign(static_cast<size_t>(ntris), RC_NULL_AREA);
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, g.tris.data(), ntris,
                            in.areas.data());
    float lowestFloor = std::numeric_limits<float>::infinity();
    in.triBounds.resize(static_cast<size_t>(ntris) * 4);
    for (int i = 0; i < ntris; ++i) {
        float* b = &in.triBounds[static_cast<size_t>(i) * 4];
        b[0] = b[1] = std::numeric_limits<float>::infinity();
        b[2] = b[3] = -std::numeric_limits<float>::infinity();
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[static_cast<size_t>(g.tris[static_cast<size_t>(i * 3 + k)]) * 3];
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[2]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[2]);
            if (in.areas[static_cast<size_t>(i)] != RC_NULL_AREA) lowestFloor = std::min(lowestFloor, v[1]);
        }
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
    // As many tiles as the wanted size gives, each shrunk to cover the field with no more to spare.
    in.tilesX = (cfg.width + cfg.tileSize - 1) / cfg.tileSize;
    in.tilesZ = (cfg.height + cfg.tileSize - 1) / cfg.tileSize;
    cfg.tileSize =
        std::max((cfg.width + in.tilesX - 1) / in.tilesX, (cfg.height + in.tilesZ - 1) / in.tilesZ);
    // A voxel is cut out when its centre lies within the radius and half a voxel (less a hair) of the
    // obstacle, so that every voxel kept lies at least the radius clear of it.
    const float cutReach = s.agentRadius + cfg.cs * (0.5f - kCutTolerance);
    for (const NavFootprint& f : g.obstacles)
        in.outline.push_back(GrowConvexXZ(f.verts, cutReach));

    std::vector<TileOutput> tiles(static_cast<size_t>(in.tilesX * in.tilesZ));
    BuildTiles(in, s.workers > 0 ? s.workers : UsableProcessors(), tiles);
    // The mesh takes the tiles in order (so their references never depend on which thread finished first).
    int most = 1, total = 0;
    for (const TileOutput& t : tiles) {
        if (t.error && !err.size()) err = t.error;
        most = std::max(most, t.polygons);
        total += t.polygons;
    }
    auto freeTiles = [&] {
        for (TileOutput& t : tiles)
            dtFree(t.data);
    };
    if (!err.empty() || total == 0) {
        if (err.empty()) err = "nothing is walkable";
        freeTiles();
        return nullptr;
    }
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    std::copy(cfg.bmin, cfg.bmin + 3, params.orig);
    params.tileWidth = params.tileHeight = static_cast<float>(cfg.tileSize) * cfg.cs;
    params.maxTiles = static_cast<int>(tiles.size());
    params.maxPolys = most;
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        freeTiles();
        err = "the navigation mesh cannot be set up (too many tiles?)";
        return nullptr;
    }
    for (TileOutput& t : tiles) {
        if (!t.data) continue;
        if (dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            freeTiles();
            err = "a tile of the navigation mesh cannot be added";
            return nullptr;
        }
        t.data = nullptr; // the mesh owns it now
    }
    if (polygons) *polygons = total;
    return mesh;
}

} // namespace engine
