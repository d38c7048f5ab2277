#pragma once
// The boot scene's one component: fills the object pool, starts the ad service, fades the logo in and
// out, then loads "Game" with "Stage0" on top.
#include "game/flow/game_object_pool.h"

namespace engine {
class Image;
}

namespace game {

class StartGame : public engine::Component, public PoolTemplates {
public:
    engine::Ref<engine::Image> logo;

    void Start() override;
    static void Reflect(engine::TypeBuilder<StartGame>& t);

private:
    engine::Routine CoFadeInOut();
};

} // namespace game
