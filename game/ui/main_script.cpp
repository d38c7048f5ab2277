/*
 * Dresses the main screen's town with copies of the skins in use. SetSkin runs at Start and is
 * also bindable by name; each call reads both storages of the game manager anew. When a skin is in
 * use it destroys the copies of the previous call and instantiates new ones, holding them in
 * `curSkin` and `curCar` so that the next call can remove them.
 */
#include "game/ui/main_script.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "game/flow/game_manager.h"
#include "game/ui/storage_button_group.h"

namespace game {

void MainScript::Reflect(engine::TypeBuilder<MainScript>& t) {
    t.Field("player", &MainScript::player)
        .Field("sampleCar", &MainScript::sampleCar)
        .Field("playerSkinParent", &MainScript::playerSkinParent)
        .Field("carParent", &MainScript::carParent)
        .Field("defalutPlayerSkin", &MainScript::defalutPlayerSkin)
        .Field("defalutCarSkin", &MainScript::defalutCarSkin)
        .Field("target1", &MainScript::target1)
        .Field("target2", &MainScript::target2)
        .Field("animationController", &MainScript::animationController)
        .Method("SetSkin", &MainScript::SetSkin);
}

namespace {
void Show(engine::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
} // namespace

void MainScript::SetSkin() {
    GameManager* gm = GameManager::GM();
    engine::GameObject* c = gm && gm->skin ? gm->skin->currentSkin() : nullptr;
    engine::GameObject* k = gm && gm->car ? gm->car->currentSkin() : nullptr;
    if (!c && !k) {
        Show(target1.get(), true);
        Show(target2.get(), true);
        Show(player.get(), false);
        Show(sampleCar.get(), false);
        return;
    }
    // One skin in use is enough to get here; the default model then stands in for the other.
    Show(target1.get(), false);
    Show(target2.get(), false);
    Show(player.get(), true);
    Show(sampleCar.get(), true);
    // The old copies go first, or they would pile up beside the new ones under the same parents.
    if (curSkin) world().Destroy(curSkin.get());
    if (curCar) world().Destroy(curCar.get());
    curSkin = nullptr;
    // Cleared because a new copy may not follow: with the default car shown, currentCar() then
    // returns null.
    curCar = nullptr;

    engine::GameObject* shownModel = nullptr;
    if (c) {
        engine::Transform* parent = playerSkinParent ? &playerSkinParent->transform() : nullptr;
        curSkin = world().Instantiate(*c, parent);
        Show(defalutPlayerSkin.get(), false);
        shownModel = curSkin.get();
    } else {
        Show(defalutPlayerSkin.get(), true);
        shownModel = defalutPlayerSkin.get();
    }
    // Done after the branch so that the copy and the default model alike play the main screen's
    // animations.
    if (shownModel && animationController)
        if (auto* a = shownModel->GetComponentInChildren<engine::Animator>(true))
            a->SetRuntimeAnimatorController(animationController);

    if (k) {
        engine::Transform* parent = carParent ? &carParent->transform() : nullptr;
        curCar = world().Instantiate(*k, parent);
        Show(defalutCarSkin.get(), false);
    } else {
        Show(defalutCarSkin.get(), true);
    }
}

} // namespace game
