#pragma once
// An obstacle mesh that turns see-through during play while it hides the player's character.
#include "engine/core/field_traits.h"
#include "engine/render/renderer.h"

namespace game {

class ObstacleScript : public engine::Component {
public:
    const engine::Material* original = nullptr; // the mesh's own material, taken on creation
    engine::Ref<engine::MeshRenderer> mesh;
    const engine::Material* transparent = nullptr;

    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<ObstacleScript>& t);
};

} // namespace game
