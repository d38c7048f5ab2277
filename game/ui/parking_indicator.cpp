/*
 * Turns an arrow on the screen so that it points from the player to the player's truck. Init looks
 * the truck up through the player's stats, and Update then decides in each frame whether the arrow
 * shows and which way it turns. Until Init has found a truck, Update switches the image off and
 * returns early.
 */
#include "game/ui/parking_indicator.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/ui/indicator_math.h"
#include "game/world/truck_script.h"

namespace game {

void ParkingIndicator::Reflect(engine::TypeBuilder<ParkingIndicator>& t) {
    t.Field("player", &ParkingIndicator::player)
        .Field("playerStats", &ParkingIndicator::playerStats)
        .Field("img", &ParkingIndicator::img)
        .Field("trans", &ParkingIndicator::trans);
}

engine::Vector2 ParkingIndicator::Reposition(engine::Vector2 p) {
    return ClampToViewport(p);
}

void ParkingIndicator::Init() {
    CharacterStats* s = player ? player->GetComponent<CharacterStats>() : nullptr;
    playerTruck = s && s->truck ? &s->truck->gameObject() : nullptr;
}

void ParkingIndicator::Update() {
    GameManager* gm = GameManager::GM();
    engine::Camera* cam = engine::MainCamera(world());
    if (!gm || gm->State() != GameState::Play || !player || !playerTruck || !cam) {
        if (img) img->SetEnabled(false);
        return;
    }
    const engine::Vector3 playerPos = player->transform().position();
    const engine::Vector3 truckPos = playerTruck->transform().position();
    const engine::Vector3 p = cam->WorldToScreenPoint(playerPos);
    const engine::Vector3 t = cam->WorldToScreenPoint(truckPos);
    engine::Quaternion rot = ScreenArrowRotation({p.x, p.y}, {t.x, t.y});

    CharacterStats* stats = playerStats ? playerStats.get() : player->GetComponent<CharacterStats>();
    // Below z -28, 5 units from the truck and with one item stacked the arrow shows; with an empty
    // stack it hides.
    const bool show = playerPos.z < kTruckAreaZ && engine::Vector3::Distance(playerPos, truckPos) > 1.0f &&
                      stats && stats->itemStack >= 1;
    if (img) img->SetEnabled(show);

    // A perspective projection mirrors points behind the camera, so the half turn about z brings
    // the arrow back to the truck's real side.
    if (IsBehindCamera(*cam, truckPos)) rot = rot * engine::Quaternion::AngleAxis(180, {0, 0, 1});
    if (trans) trans->transform().SetRotation(rot);
}

} // namespace game
