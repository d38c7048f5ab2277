#pragma once
#include "engine/core/reflect.h"

namespace engine {

// Adds the Animator component and the AnimatorController and AnimationClip records to a registry, so
// that scene and content files can use them.
void RegisterAnimTypes(TypeRegistry& registry);

} // namespace engine
