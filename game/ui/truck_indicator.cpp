#include "game/ui/truck_indicator.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/ui/indicator_math.h"
#include "game/ui/score_board.h"
#include "game/world/truck_script.h"

namespace game {

void TruckIndicator::Reflect(engine::TypeBuilder<TruckIndicator>& t) {
    t.Field("player", &TruckIndicator::player)
        .Field("trans", &TruckIndicator::trans)
        .Field("img", &TruckIndicator::img)
        .Field("icon", &TruckIndicator::icon)
        .Field("frame", &TruckIndicator::frame)
        .Field("iconTrans", &TruckIndicator::iconTrans)
        .Field("worthShare", &TruckIndicator::worthShare)
        .Field("calmScale", &TruckIndicator::calmScale)
        .Field("calmAlpha", &TruckIndicator::calmAlpha);
}

void TruckIndicator::SetShown(bool on) {
    shown_ = on;
    if (img) img->SetEnabled(on);
    if (icon) icon->SetEnabled(on);
    if (frame) frame->SetEnabled(on);
}

void TruckIndicator::Update() {
    GameManager* gm = GameManager::GM();
    engine::Camera* cam = engine::MainCamera(world());
    TruckScript* truck = player ? player->truck.get() : nullptr;
    if (!gm || gm->State() != GameState::Play || !cam || !truck) {
        urgent_ = false;
        SetShown(false);
        return;
    }
    const int goal = CurrentGoalScore();
    Stage* stage = gm->curStageInfo.get();
    // The shelves' prices matter only to a stack that is neither empty nor enough to win.
    const bool mayNeedPrice = player->itemStack >= 1 && player->score > 0;
    const int cheapest = stage && mayNeedPrice ? CheapestShelfPrice(*stage) : -1;
    urgent_ = StackWorthDelivering(*player, goal, cheapest, worthShare);
    // Placed and turned as the rivals' arrows are: on the border where the truck's projection leaves the
    // screen, mirrored when the truck is behind the camera.
    // The bay is where the player has to go (and what shows first as the trucks come into view).
    const engine::Vector3 truckPos =
        truck->dokingSpot ? truck->dokingSpot->transform().position() : truck->transform().position();
    // One projection serves both: the screen point is the viewport point scaled to the screen.
    const engine::Vector3 vp = cam->WorldToViewportPoint(truckPos);
    const engine::Vector3 t = cam->ViewportToScreenPoint(vp);
    const engine::Vector3 p = cam->WorldToScreenPoint(player->transform().position());
    const bool off = IsOffScreen(t, engine::ScreenSize(world()));
    SetShown(off);
    if (!off) return;
    engine::Quaternion rot = ScreenArrowRotation({p.x, p.y}, {t.x, t.y});
    engine::Vector2 v = ClampToViewport({vp.x, vp.y});
    if (IsBehindCamera(*cam, truckPos)) {
        rot = rot * engine::Quaternion::AngleAxis(180, {0, 0, 1});
        v = {1 - v.x, 1 - v.y};
    }
    engine::Color c = TruckColor(*truck);
    if (!urgent_) c.a *= calmAlpha;
    if (img) img->color = c;
    if (icon) icon->color = c;
    if (trans) {
        const engine::Vector3 at = cam->ViewportToScreenPoint({v.x, v.y, 0});
        const float size = urgent_ ? 1.0f : calmScale;
        trans->transform().SetPosition({at.x, at.y, 0});
        trans->transform().SetRotation(rot);
        trans->transform().SetLocalScale({size, size, 1});
    }
    if (iconTrans) iconTrans->transform().SetRotation(engine::Quaternion::identity());
}

} // namespace game
