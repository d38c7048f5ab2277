#pragma once
// The player's own progress bar at the top of the in-play screen.
#include "engine/core/field_traits.h"
#include "game/characters/character_stats.h"

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace game {

class Indicator_Player : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::Image> backgroundImg; // shown from the first progress on, never hidden again
    engine::Ref<engine::Image> progressImg;
    engine::Ref<engine::RectTransform> progressTrans;
    engine::Color safeColor = engine::Color::Hex(0x3DBE6A);
    engine::Color warnColor = engine::Color::Hex(0xE0483E);
    float ratio = 0;

    void Update() override;

    static engine::Vector2 Reposition(engine::Vector2 p);
    static void Reflect(engine::TypeBuilder<Indicator_Player>& t);

private:
    FollowedStats stats_; // the player's
};

} // namespace game
