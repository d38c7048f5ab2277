#pragma once
// What tests and fuzzers need to make one game world after another in the same process: the game's
// types, and its statics back to the state of a fresh process.
#include "game/ads/google_mobile_ad_test.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_object_pool.h"
#include "game/flow/stage.h"
#include "game/register.h"
#include "game/ui/window_manager.h"
#include "game/world/box.h"

namespace game {

inline const engine::TypeRegistry& GameRegistry() {
    static const engine::TypeRegistry r = [] {
        engine::TypeRegistry reg;
        RegisterAllTypes(reg);
        return reg;
    }();
    return r;
}

inline void ResetGameStatics() {
    GameManager::instance = nullptr;
    GameManager::isStage = false;
    Stage::instance = nullptr;
    WindowManager::instance = nullptr;
    SoundManager::instance = nullptr;
    GoogleMobileADTest::Reset();
    GameObjectPool::ResetStatics();
    Box::itemParent = nullptr;
}

} // namespace game
