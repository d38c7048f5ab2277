#pragma once
// Scene components for the navigation mesh of a stage: the surface builds it (when its scene is loaded)
// from the static colliders below it, or of all loaded scenes; obstacles mark colliders to cut out.
#include "engine/core/field_traits.h"
#include "engine/nav/nav_build.h"

#include <string>
#include <vector>

namespace engine {

enum class NavCollectObjects { Children, All };
inline constexpr EnumEntry<NavCollectObjects> kNavCollectObjectsNames[] = {
    {"Children", NavCollectObjects::Children}, {"All", NavCollectObjects::All}};
constexpr std::span<const EnumEntry<NavCollectObjects>> EnumEntries(NavCollectObjects) {
    return kNavCollectObjectsNames;
}

// Builds from every active, enabled, non-trigger collider without a Rigidbody above it: the tops of
// walkable ground, and the colliders marked by a NavMeshObstacle, which are carved out with the agent
// radius around them. While several surfaces are enabled, the last one enabled is used.
class NavMeshSurface : public Component {
public:
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;
    float cellSize = 0.25f;
    float cellHeight = 0.1f;
    float minRegionArea = 1.0f;
    NavCollectObjects collectObjects = NavCollectObjects::Children;
    std::vector<std::string> layers; // layers whose colliders count (empty: all)

    NavBuildSettings settings() const;
    // Builds the mesh now (the navigation does it by itself once the surface's scene is loaded).
    bool BuildNavMesh();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<NavMeshSurface>& t) {
        t.Field("agentRadius", &NavMeshSurface::agentRadius)
            .Field("agentHeight", &NavMeshSurface::agentHeight)
            .Field("agentClimb", &NavMeshSurface::agentClimb)
            .Field("agentSlope", &NavMeshSurface::agentSlope)
            .Field("cellSize", &NavMeshSurface::cellSize)
            .Field("cellHeight", &NavMeshSurface::cellHeight)
            .Field("minRegionArea", &NavMeshSurface::minRegionArea)
            .Field("collectObjects", &NavMeshSurface::collectObjects)
            .Field("layers", &NavMeshSurface::layers);
    }
};

// Marks the colliders on its object and below as obstacles: nothing walks on or through them.
class NavMeshObstacle : public Component {
public:
    bool carve = true;
    static void Reflect(TypeBuilder<NavMeshObstacle>& t) { t.Field("carve", &NavMeshObstacle::carve); }
};

} // namespace engine
