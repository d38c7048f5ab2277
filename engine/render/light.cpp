/*
 * Registers the light's three fields by name for reflection and supplies a unit-length default
 * direction that points mostly downward.
 */
#include "engine/render/light.h"

#include "engine/core/field_traits.h"

namespace engine {

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color).Field("intensity", &Light::intensity).Field("ambient", &Light::ambient);
}

Vector3 DefaultLightDirection() {
    return Vector3{0.35f, -1.0f, 0.55f}.normalized();
}

} // namespace engine
