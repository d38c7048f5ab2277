#include "game/register.h"

namespace game {

void RegisterGameTypes(engine::TypeRegistry& registry) {
    // Each subsystem adds its types here as it lands.
    (void)registry;
}

} // namespace game
