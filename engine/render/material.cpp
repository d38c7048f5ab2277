/*
 * Registers the material's colour and its three drawing switches under the names that reflection
 * knows them by.
 */
#include "engine/render/material.h"

#include "engine/core/field_traits.h"

namespace engine {

void Material::Reflect(TypeBuilder<Material>& t) {
    t.Field("color", &Material::color)
        .Field("transparent", &Material::transparent)
        .Field("unlit", &Material::unlit)
        .Field("cutaway", &Material::cutaway);
}

} // namespace engine
