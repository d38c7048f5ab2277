#pragma once
#include "engine/core/reflect.h"

namespace game {

// Adds every component, tuning record and record type of the game to the registry.
void RegisterGameTypes(engine::TypeRegistry& registry);
// The engine facilities' types and the game's: what every scene of the game may use.
void RegisterAllTypes(engine::TypeRegistry& registry);

} // namespace game
