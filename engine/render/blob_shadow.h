#pragma once
// A soft round shadow on the ground under a character, box or pickup; it shrinks and fades as its
// object rises.
#include "engine/core/reflect.h"
#include "engine/render/render_component.h"

namespace engine {

class BlobShadow final : public RenderComponent {
public:
    float size = 1.0f; // diameter on the ground, world units
    float opacity = 0.35f;
    float groundHeight = 0;  // world y of the ground it falls on
    float fadeHeight = 4.0f; // gone when the object is this high above the ground

    // Diameter and opacity for an object at world height y (zero opacity: not drawn).
    void ShapeAt(float y, float& diameter, float& alpha) const;

    static void Reflect(TypeBuilder<BlobShadow>& t);
};

} // namespace engine
