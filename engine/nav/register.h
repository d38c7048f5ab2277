#pragma once
// Makes the navigation components known to scene files.
#include "engine/core/reflect.h"

namespace engine {

// NavMeshSurface, NavMeshObstacle and NavMeshAgent.
void RegisterNavTypes(TypeRegistry& registry);

} // namespace engine
