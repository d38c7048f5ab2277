/*
 * Arithmetic and shelf scans behind the in-play indicators: screen tests, arrow turns, progress to
 * the goal and whether a carried stack merits a trip. The functions keep no state of their own.
 * The goal from CurrentGoalScore feeds ProgressRatio, whose ratio then drives ApplyProgress.
 * CheapestShelfPrice and StackWorthDelivering share -1 as the sign for nothing to buy.
 */
#include "game/ui/indicator_math.h"

#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/world/item_info.h"
#include "game/world/item_script.h"
#include "game/world/spawn_object.h"
#include "game/world/truck_script.h"

namespace game {

engine::Vector2 ClampToViewport(engine::Vector2 p) {
    return {engine::Clamp01(p.x), engine::Clamp01(p.y)};
}

bool IsOffScreen(engine::Vector3 r, engine::Vector2 screen) {
    return r.x < 0 || r.y < 0 || r.x > screen.x || r.y > screen.y;
}

// Only the sign of the dot product matters: a point exactly abreast of the camera gives 0 and
// counts as not behind.
bool IsBehindCamera(const engine::Camera& cam, engine::Vector3 worldPoint) {
    engine::Vector3 to = (worldPoint - cam.transform().position()).normalized();
    return engine::Vector3::Dot(cam.transform().forward(), to) < 0;
}

engine::Quaternion ScreenArrowRotation(engine::Vector2 from, engine::Vector2 to) {
    float deg = engine::Vector2::SignedAngle({1, 0}, to - from);
    return engine::Quaternion::AngleAxis(deg, {0, 0, 1});
}

float ProgressRatio(const CharacterStats& stats, int goalScore) {
    const int delivered = stats.truck ? stats.truck->currentScore : 0;
    const float value = static_cast<float>(delivered + stats.score);
    if (goalScore <= 0) return value > 0 ? 1.0f : 0.0f;
    // With 30 delivered, 20 carried and a goal of 200 this gives 0.25; a total past the goal stays
    // at 1.
    return engine::Clamp01(value / static_cast<float>(goalScore));
}

int CurrentGoalScore() {
    if (GameManager* gm = GameManager::GM(); gm && gm->curStageInfo) return gm->curStageInfo->goalScore;
    if (Stage* s = Stage::Instance()) return s->goalScore;
    return 0;
}

int CheapestShelfPrice(const Stage& stage) {
    int cheapest = -1;
    for (const auto* list : {&stage.LowItems, &stage.MidItems, &stage.HighItems})
        for (const auto& spot : *list) {
            SpawnObject* so = spot ? spot->GetComponent<SpawnObject>() : nullptr;
            ItemScript* item =
                so && so->myObject ? so->myObject->GetComponentInChildren<ItemScript>() : nullptr;
            // A negative `cheapest` means no item found yet, so the first one is taken whatever
            // its price. Empty spots are skipped.
            if (item && item->info && (cheapest < 0 || item->info->price < cheapest))
                cheapest = item->info->price;
        }
    return cheapest;
}

bool StackWorthDelivering(const CharacterStats& carrier, int goalScore, int cheapestPrice, float share) {
    if (carrier.itemStack < 1 || carrier.score <= 0) return false;
    const int delivered = carrier.truck ? carrier.truck->currentScore : 0;
    if (goalScore > 0 && delivered + carrier.score >= goalScore) return true;
    if (cheapestPrice < 0 || carrier.money < cheapestPrice) return true;
    // With a share of 0.25 and a goal of 200, a stack of 50 passes and one of 49 does not.
    return static_cast<float>(carrier.score) >= share * static_cast<float>(goalScore);
}

void ApplyProgress(engine::Image& fill, float ratio, engine::Color safe, engine::Color warn) {
    fill.SetFillAmount(ratio);
    fill.color = engine::Color::Lerp(safe, warn, ratio);
}

} // namespace game
