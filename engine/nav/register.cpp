/*
 * Registers each navigation component under the name scene files use, so changing a name here
 * breaks existing scenes.
 */
#include "engine/nav/register.h"

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"

namespace engine {

void RegisterNavTypes(TypeRegistry& r) {
    r.AddComponent<NavMeshSurface>("NavMeshSurface");
    r.AddComponent<NavMeshObstacle>("NavMeshObstacle");
    r.AddComponent<NavMeshAgent>("NavMeshAgent");
}

} // namespace engine
