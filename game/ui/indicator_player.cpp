/*
 * Drives the player's progress bar once a frame: Update gets the followed character's stats, turns
 * score and goal into `ratio`, and paints the fill from it. Outside play the fill is hidden while
 * `ratio` keeps its last value.
 */
#include "game/ui/indicator_player.h"

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/ui/indicator_math.h"

namespace game {

void Indicator_Player::Reflect(engine::TypeBuilder<Indicator_Player>& t) {
    t.Field("player", &Indicator_Player::player)
        .Field("backgroundImg", &Indicator_Player::backgroundImg)
        .Field("progressImg", &Indicator_Player::progressImg)
        .Field("progressTrans", &Indicator_Player::progressTrans)
        .Field("safeColor", &Indicator_Player::safeColor)
        .Field("warnColor", &Indicator_Player::warnColor);
}

engine::Vector2 Indicator_Player::Reposition(engine::Vector2 p) {
    return ClampToViewport(p);
}

void Indicator_Player::Update() {
    GameManager* gm = GameManager::GM();
    if (!gm || gm->State() != GameState::Play) {
        if (progressImg) progressImg->SetEnabled(false);
        return;
    }
    CharacterStats* stats = stats_.Of(player.get());
    if (!stats) return;
    ratio = ProgressRatio(*stats, CurrentGoalScore());
    if (progressImg) ApplyProgress(*progressImg, ratio, safeColor, warnColor);
    // Set anew each frame, so a turn the bar picked up since the last one does not stay.
    if (progressTrans) progressTrans->transform().SetRotation(engine::Quaternion::identity());
    // Enabled after the fill and colour are set, so the bar comes back with this frame's values.
    if (progressImg) progressImg->SetEnabled(true);
    if (ratio != 0 && backgroundImg) backgroundImg->SetEnabled(true);
}

} // namespace game
