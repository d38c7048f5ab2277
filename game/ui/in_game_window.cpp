/*
 * Shows the player's money, hands crushes to the effects component on the same object, and steers
 * the arrow for one rival. For an arrow, Init must name the rival first, as Update hides the
 * images without one. Update then places and turns the arrow and sets isEnable through
 * SetImagesEnabled; LateUpdate reads isEnable to decide whether the portrait camera works this
 * frame. A coroutine restarted by Update pulses the exclamation mark.
 */
#include "game/ui/in_game_window.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/ui/hud_feedback.h"
#include "game/ui/indicator_math.h"
#include "game/ui/prefab_image.h"

namespace game {

void InGameWindow::Reflect(engine::TypeBuilder<InGameWindow>& t) {
    t.Base<GenericWindow>()
        .Field("indicators", &InGameWindow::indicators)
        .Field("moneyText", &InGameWindow::moneyText)
        .Field("playerStats", &InGameWindow::playerStats)
        .Method("SetMoneyText", &InGameWindow::SetMoneyText);
}

void InGameWindow::SetMoneyText() {
    if (moneyText && playerStats) moneyText->SetText(std::to_string(playerStats->money));
}

void InGameWindow::PlayerCrush(bool playerWon) {
    if (HudFeedback* fb = GetComponent<HudFeedback>()) fb->Crushed(playerWon);
}

void Indicator_AI::Reflect(engine::TypeBuilder<Indicator_AI>& t) {
    t.Field("player", &Indicator_AI::player)
        .Field("trans", &Indicator_AI::trans)
        .Field("progressTrans", &Indicator_AI::progressTrans)
        .Field("characterPrefabTrans", &Indicator_AI::characterPrefabTrans)
        .Field("exclamationMarkTrans", &Indicator_AI::exclamationMarkTrans)
        .Field("indicateImg", &Indicator_AI::indicateImg)
        .Field("progressImg", &Indicator_AI::progressImg)
        .Field("characterImg", &Indicator_AI::characterImg)
        .Field("characterPrefabImg", &Indicator_AI::characterPrefabImg)
        .Field("exclamationMark", &Indicator_AI::exclamationMark)
        .Field("safeColor", &Indicator_AI::safeColor)
        .Field("warnColor", &Indicator_AI::warnColor)
        .Field("portraitCamera", &Indicator_AI::portraitCamera);
}

engine::Vector2 Indicator_AI::Reposition(engine::Vector2 p) {
    return ClampToViewport(p);
}

// A null rival clears the target, and Update then hides the arrow. The colours are copied once, so
// a later change of meshColor shows only after another Init.
void Indicator_AI::Init(AiBehaviour* ai) {
    ai_ = ai;
    myObject = ai ? &ai->gameObject() : nullptr;
    if (!ai) return;
    if (indicateImg) indicateImg->color = ai->meshColor;
    if (characterImg) characterImg->color = ai->meshColor;
    // A rival that carries its own picture shows it; otherwise the portrait camera's view stays.
    if (PrefabImage* pi = ai->GetComponentInChildren<PrefabImage>(true);
        pi && pi->resource && characterPrefabImg)
        characterPrefabImg->SetSprite(pi->resource);
}

void Indicator_AI::SetImagesEnabled(bool on) {
    for (engine::Image* img : {indicateImg.get(), progressImg.get(), characterImg.get(),
                               characterPrefabImg.get(), exclamationMark.get()})
        if (img) img->SetEnabled(on);
    // Recorded even when images are missing, since LateUpdate and the exclamation mark go by this
    // flag.
    isEnable = on;
}

void Indicator_AI::Update() {
    GameManager* gm = GameManager::GM();
    if (!gm || gm->State() != GameState::Play || !myObject) {
        SetImagesEnabled(false);
        return;
    }
    engine::Camera* cam = engine::MainCamera(world());
    if (!cam) {
        SetImagesEnabled(false);
        return;
    }
    const engine::Vector3 rivalPos = myObject->transform().position();
    // One projection serves both: the screen point is the viewport point scaled to the screen.
    const engine::Vector3 vp = cam->WorldToViewportPoint(rivalPos);
    const engine::Vector3 r = cam->ViewportToScreenPoint(vp);
    const engine::Vector3 p = player ? cam->WorldToScreenPoint(player->transform().position()) : r;
    engine::Quaternion rot = ScreenArrowRotation({p.x, p.y}, {r.x, r.y});

    // Only switches the images; the arrow is still placed and turned below while it is hidden.
    SetImagesEnabled(IsOffScreen(r, engine::ScreenSize(world())));

    engine::Vector2 v = Reposition({vp.x, vp.y});
    // A point behind the camera projects mirrored through the screen's centre, so the arrow is
    // turned half round and its place mirrored back: (0.2, 1) becomes (0.8, 0).
    if (IsBehindCamera(*cam, rivalPos)) {
        rot = rot * engine::Quaternion::AngleAxis(180, {0, 0, 1});
        v = {1 - v.x, 1 - v.y};
    }
    if (trans) {
        const engine::Vector3 at = cam->ViewportToScreenPoint({v.x, v.y, 0});
        trans->transform().SetPosition({at.x, at.y, 0});
        trans->transform().SetRotation(rot);
    }

    if (CharacterStats* stats = stats_.Of(myObject.get()); stats && progressImg)
        ApplyProgress(*progressImg, ProgressRatio(*stats, CurrentGoalScore()), safeColor, warnColor);
    // The bar, portrait and mark are children of the arrow and turn with it, so they are set
    // upright after the arrow's rotation; done before, they would tilt again.
    if (progressTrans) progressTrans->transform().SetRotation(engine::Quaternion::identity());
    if (characterPrefabTrans) characterPrefabTrans->transform().SetRotation(engine::Quaternion::identity());

    if (exclamationMarkTrans) exclamationMarkTrans->transform().SetRotation(engine::Quaternion::identity());
    // The handle stays set while a pulse runs, so there is one pulse at a time; CoSizeShrink
    // resets it at its end, and the next Update in play starts another.
    if (!exclamationMarkCycle.set()) exclamationMarkCycle = StartCoroutine(CoSizeShrink());
    // Must follow SetImagesEnabled, which switches the mark along with the other images.
    if (exclamationMark) exclamationMark->SetEnabled(ai_ && ai_->isPlayerChase && isEnable);
}

// Grows the mark from 1 to 1.5 in half a second and shrinks it back in the next; 0.25 s into
// either half the scale is 1.25. The clamp makes each half end on its limit even though the last
// frame overshoots 0.5 s.
engine::Routine Indicator_AI::CoSizeShrink() {
    auto setScale = [this](float s) {
        if (!exclamationMarkTrans) return;
        engine::Transform& tr = exclamationMarkTrans->transform();
        tr.SetLocalScale({s, s, tr.localScale().z});
    };
    float clock = 0;
    while (clock < 0.5f) {
        clock += world().deltaTime();
        setScale(1 + 0.5f * engine::Clamp01(2 * clock));
        co_await engine::NextFrame();
    }
    clock = 0;
    while (clock < 0.5f) {
        clock += world().deltaTime();
        setScale(1.5f - 0.5f * engine::Clamp01(2 * clock));
        co_await engine::NextFrame();
    }
    exclamationMarkCycle.Reset();
}

void Indicator_AI::LateUpdate() {
    // The portrait is drawn only while the arrow shows; the camera takes its place in the frame it does.
    if (!portraitCamera || !myObject || !isEnable) return;
    // Face to face with the rival, a little above its head's height, after the rival has moved.
    engine::Transform& rival = myObject->transform();
    const engine::Vector3 head = rival.position() + engine::Vector3{0, 1.3f, 0};
    // For a rival at the origin with forward (0, 0, 1), the camera stands at (0, 1.6, 2.4) and
    // looks back at (0, 1.3, 0).
    portraitCamera->transform().SetPosition(head + rival.forward() * 2.4f + engine::Vector3{0, 0.3f, 0});
    portraitCamera->transform().LookAt(head);
    portraitCamera->RequestRender();
}

} // namespace game
