#include "game/flow/save_keeper.h"

#include "engine/core/world.h"
#include "game/ui/notice_card.h"

namespace game {

SaveKeeper* SaveKeeper::Find(engine::World& world) {
    // Get makes it at the top of the objects kept across scene loads: only those are looked at.
    const engine::Scene* kept = world.GetSceneByName("DontDestroyOnLoad");
    if (!kept || !kept->persistent) return nullptr;
    for (engine::GameObject* o : kept->roots)
        if (!o->destroying())
            if (SaveKeeper* k = o->GetComponent<SaveKeeper>()) return k;
    return nullptr;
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
