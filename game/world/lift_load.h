#pragma once
// Stack holders: the carried column on a character (LiftLoad, whose collider on the layer "Tray" meets
// other carriers) and the load on a truck (LiftLoadTruck). Each new box stands on the highest point of
// the holder's contents, centred over the holder's collider.
#include "engine/core/field_traits.h"
#include "game/world/item_info.h"

namespace engine {
class Collider;
class MeshRenderer;
} // namespace engine

namespace game {

class StackHolder : public engine::Component {
public:
    std::vector<engine::Ref<engine::MeshRenderer>> mesh;
    engine::Ref<engine::Collider> stackPosCol;

    // Puts a box for info on top of the holder's contents; returns the box (null without a pool).
    engine::GameObject* PlaceBox(const ItemInfo& info);

protected:
    void FindCollider();
};

class LiftLoad : public StackHolder {
public:
    std::vector<engine::Ref<engine::GameObject>> purchaseds; // bottom box first

    void Start() override { FindCollider(); }
    void LiftPurchased(const ItemInfo& info);
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<LiftLoad>&) {}
};

class LiftLoadTruck : public StackHolder {
public:
    void Awake() override { FindCollider(); }
    void LiftPurchased(const ItemInfo& info) { PlaceBox(info); }
    static void Reflect(engine::TypeBuilder<LiftLoadTruck>&) {}
};

} // namespace game
