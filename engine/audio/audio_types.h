#pragma once
#include "engine/core/reflect.h"

namespace engine {

// Adds AudioSource and the AudioClip record to a registry, so that scene files can use them.
void RegisterAudioTypes(TypeRegistry& registry);

} // namespace engine
