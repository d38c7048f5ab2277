#pragma once
#include "engine/core/reflect.h"

namespace engine {

// Adds the renderer's components (MeshRenderer, SkinnedMeshRenderer, Camera, Light, BlobShadow) and
// the Material record to a registry, so that scene files can use them.
void RegisterRenderTypes(TypeRegistry& registry);

} // namespace engine
