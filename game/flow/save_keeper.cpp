#include "game/flow/save_keeper.h"

#include "engine/core/world.h"
#include "game/ui/notice_card.h"

namespace game {

SaveKeeper* SaveKeeper::Find(engine::World& world) {
    return world.FindObjectOfType<SaveKeeper>(true);
}

SaveKeeper& SaveKeeper::Get(engine::World& world) {
    if (SaveKeeper* k = Find(world)) return *k;
    engine::GameObject* o = world.CreateGameObject("(save) Keeper");
    world.DontDestroyOnLoad(o);
    o->AddComponent<NoticeCard>();
    return *o->AddComponent<SaveKeeper>();
}

NoticeCard* SaveKeeper::notice() const {
    return gameObject().GetComponent<NoticeCard>();
}

} // namespace game
