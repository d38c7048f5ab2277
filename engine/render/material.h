#pragma once
// How a surface looks: a colour, lit softly by the sun, or see-through for scenery that must not hide
// the player. Materials are shared tuning records: content/assets/NAME.json with {"type": "Material"}.
#include "engine/core/color.h"
#include "engine/core/reflect.h"

namespace engine {

class Material : public Asset {
public:
    Color color = Color::white();
    // Drawn after the solid objects, blended by the colour's alpha, without hiding what is behind.
    bool transparent = false;
    // Ignores the light (signs, glowing bits).
    bool unlit = false;
    // Solid except inside the drawing camera's cut-away circle round its focus, where it is see-through
    // by the colour's alpha with a darker rim: scenery that must not hide the player yet still reads as
    // solid. Drawn with the see-through objects; a camera without a focus draws it see-through all over.
    bool cutaway = false;

    static void Reflect(TypeBuilder<Material>& t);
};

} // namespace engine
