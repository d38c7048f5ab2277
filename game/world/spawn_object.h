#pragma once
// A spawn point: holds one pickup (money or an item of its value class) and fills again 3 seconds after
// it has been emptied.
#include "engine/core/field_traits.h"
#include "game/flow/pool_tag.h"

namespace game {

class SpawnObject : public engine::Component {
public:
    engine::Ref<engine::GameObject> myObject;

    void Start() override { SpawnNewItem(); }
    void Update() override;
    void SpawnNewItem();
    void SleepObject();
    PoolTag currentType() const { return curType; }

    static void Reflect(engine::TypeBuilder<SpawnObject>&) {}

private:
    bool isRespawnDelay = false;
    PoolTag curType = PoolTag::Money;
    float delay = 3;
    float timer = 0;
};

} // namespace game
