/*
 * Registers the material asset and the five render components under their scene names, so this has
 * to run on a registry before it can resolve those names.
 */
#include "engine/render/render_types.h"

#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace engine {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.AddAsset<Material>("Material");
    registry.AddComponent<MeshRenderer>("MeshRenderer");
    registry.AddComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.AddComponent<Camera>("Camera");
    registry.AddComponent<Light>("Light");
    registry.AddComponent<BlobShadow>("BlobShadow");
}

} // namespace engine
