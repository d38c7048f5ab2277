/*
 * Passes a surface's settings and its enabling and disabling on to the world's Navigation service,
 * which does the building. In a world without that service, enabling and disabling do nothing and
 * BuildNavMesh returns false.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/core/world.h"
#include "engine/nav/navigation.h"

namespace engine {

NavBuildSettings NavMeshSurface::settings() const {
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.agentSlope = agentSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.minRegionArea = minRegionArea;
    return s;
}

bool NavMeshSurface::BuildNavMesh() {
    auto* n = world().service<Navigation>();
    return n && n->Build(*this);
}

void NavMeshSurface::OnEnable() {
    if (auto* n = world().service<Navigation>()) n->Register(this);
}

void NavMeshSurface::OnDisable() {
    if (auto* n = world().service<Navigation>()) n->Unregister(this);
}

} // namespace engine
