#pragma once
// The sun: one directional light along its object's forward axis, with the sky's ambient light.
#include "engine/core/color.h"
#include "engine/core/reflect.h"
#include "engine/render/render_component.h"

namespace engine {

class Light final : public RenderComponent {
public:
    Color color = Color(1.0f, 0.96f, 0.88f);
    float intensity = 1.0f;
    Color ambient = Color(0.42f, 0.45f, 0.52f);

    static void Reflect(TypeBuilder<Light>& t);
};

// The light used when a scene has none: warm, from the upper left behind the camera.
Vector3 DefaultLightDirection();

} // namespace engine
