#pragma once
// A building front that turns see-through while it hides the player's character, and disappears once
// the character has gone more than 2 units past it in z.
#include "engine/core/field_traits.h"
#include "engine/render/renderer.h"

#include <optional>

namespace game {

class FrontTransparents : public engine::Component {
public:
    // Left empty in the scene: every mesh of the building except the two logo meshes.
    std::vector<engine::Ref<engine::MeshRenderer>> aboutShops;
    std::vector<engine::Ref<engine::MeshRenderer>> buildingLogo;
    const engine::Material* shopOriginal = nullptr;
    const engine::Material* shopTransparent = nullptr;
    const engine::Material* logoOriginal = nullptr;
    const engine::Material* logoTransparent = nullptr;

    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<FrontTransparents>& t);

private:
    void Show(bool shown);
    void Dress(const engine::Material* shop, const engine::Material* logo);
    // What the meshes were last given (null: not yet), so that an unchanged look costs nothing.
    std::optional<bool> shown_;
    const engine::Material* dressedShop_ = nullptr;
    const engine::Material* dressedLogo_ = nullptr;
    uint64_t zStamp_ = ~0ull;
    float z_ = 0;
};

} // namespace game
