#pragma once
#include "engine/core/reflect.h"

namespace game {

// Adds every component, tuning record and record type of the game to the registry.
void RegisterGameTypes(engine::TypeRegistry& registry);

} // namespace game
