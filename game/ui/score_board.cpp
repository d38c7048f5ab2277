/*
 * Shows the score of each truck in a stage, on chips of the board and on labels over the trucks.
 * Update first binds the chips to the trucks of the player and the rivals, then places the labels,
 * then ticks the chips. The labels take their trucks from the chips, so binding has to come first.
 * Each chip runs its own count-up, so a chip and a label on the same truck can show different
 * numbers for a moment.
 */
#include "game/ui/score_board.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/ui/indicator_math.h"
#include "game/ui/indicator_player.h"
#include "game/world/lift_load.h"
#include "game/world/truck_script.h"

#include <algorithm>
#include <cmath>

namespace game {

engine::Color TruckColor(const TruckScript& truck) {
    engine::Color c = truck.bodyColor;
    // The alpha is forced to 1 on the copy, so a see-through body colour still gives a solid
    // swatch and bar.
    c.a = 1;
    return c;
}

void ScoreChip::Reflect(engine::TypeBuilder<ScoreChip>& t) {
    t.Field("swatch", &ScoreChip::swatch)
        .Field("scoreText", &ScoreChip::scoreText)
        .Field("fill", &ScoreChip::fill)
        .Field("popTrans", &ScoreChip::popTrans)
        .Field("countUpTime", &ScoreChip::countUpTime)
        .Field("popTime", &ScoreChip::popTime)
        .Field("popScale", &ScoreChip::popScale);
}

// Takes over the truck's score without a count-up: a truck at 40 shows 40 at once. Null shows 0
// and makes Tick return early. A popClock_ of -1 means that no pop is running.
void ScoreChip::Follow(TruckScript* t) {
    truck = t;
    bed_ = t ? t->GetComponentInChildren<LiftLoadTruck>() : nullptr;
    shown_ = from_ = target_ = t ? t->currentScore : 0;
    clock_ = 0;
    popClock_ = -1;
    if (scoreText) scoreText->SetText(std::to_string(shown_));
}

void ScoreChip::Tick(float dt, int goal) {
    if (!truck) return;
    const int score = truck->currentScore;
    if (score != target_) {
        // A new delivery (or one more during a count-up): count on from what is shown now.
        from_ = shown_;
        target_ = score;
        clock_ = 0;
        // Only a rise starts the pop; a falling score counts down without it.
        if (score > shown_) popClock_ = 0;
    }
    if (shown_ != target_) {
        clock_ += dt;
        const float t = countUpTime > 0 ? std::clamp(clock_ / countUpTime, 0.0f, 1.0f) : 1.0f;
        // Ease out: quick at first, settling on the new score.
        const float eased = 1 - (1 - t) * (1 - t);
        // Halfway through countUpTime eased is 0.75, so a count from 10 to 30 already shows 25.
        shown_ = from_ + static_cast<int>(std::lround(static_cast<double>(target_ - from_) * eased));
        if (t >= 1) shown_ = target_;
    }
    if (scoreText) scoreText->SetText(std::to_string(shown_));

    const engine::Color c = TruckColor(*truck);
    if (swatch) swatch->color = c;
    if (fill) {
        fill->color = c;
        // With 15 of 60 the bar is a quarter full. It follows the shown number, not the truck's
        // score, so it grows along with the count-up; a goal of zero or less leaves it empty.
        fill->SetFillAmount(goal > 0 ? static_cast<float>(shown_) / static_cast<float>(goal) : 0.0f);
    }
    if (popTrans) {
        float s = 1;
        if (popClock_ >= 0) {
            popClock_ += dt;
            const float t = popTime > 0 ? std::clamp(popClock_ / popTime, 0.0f, 1.0f) : 1.0f;
            // Falls in a straight line from popScale to 1: a popScale of 1.4 is at 1.2 halfway
            // through popTime.
            s = popScale + (1 - popScale) * t;
            if (t >= 1) popClock_ = -1;
        }
        engine::Transform& tr = popTrans->transform();
        tr.SetLocalScale({s, s, tr.localScale().z});
    }
}

void ScoreBoard::Reflect(engine::TypeBuilder<ScoreBoard>& t) {
    t.Field("player", &ScoreBoard::player)
        .Field("root", &ScoreBoard::root)
        .Field("goalText", &ScoreBoard::goalText)
        .Field("playerChip", &ScoreBoard::playerChip)
        .Field("carriedText", &ScoreBoard::carriedText)
        .Field("carriedGroup", &ScoreBoard::carriedGroup)
        .Field("playerBar", &ScoreBoard::playerBar)
        .Field("rivalChips", &ScoreBoard::rivalChips)
        .Field("carriedTint", &ScoreBoard::carriedTint)
        .Field("truckLabels", &ScoreBoard::truckLabels)
        .Field("labelHeight", &ScoreBoard::labelHeight);
}

std::vector<TruckScript*> ScoreBoard::trucks() const {
    std::vector<TruckScript*> out;
    FollowedTrucks(out);
    return out;
}

// The player's truck comes first, then the rivals' in chip order. Chips without a truck are left
// out, so later trucks move up, and PlaceLabels gives label i the truck at place i.
void ScoreBoard::FollowedTrucks(std::vector<TruckScript*>& out) const {
    out.clear();
    if (playerChip && playerChip->truck) out.push_back(playerChip->truck.get());
    for (const auto& c : rivalChips)
        if (c && c->truck) out.push_back(c->truck.get());
}

// True when every chip that exists has a truck; a null chip does not count against it. Update
// calls this in each frame outside Idle.
bool ScoreBoard::Bind() {
    GameManager* gm = GameManager::GM();
    Stage* stage = gm ? gm->curStageInfo.get() : nullptr;
    if (!stage || !player || !player->truck) return false;
    bool bound = true;
    auto follow = [&](ScoreChip* chip, TruckScript* truck) {
        if (!chip) return;
        if (!truck) {
            bound = false;
            return;
        }
        // Follow restarts the chip, so calling it again for the same truck would cut off a running
        // count-up.
        if (chip->truck.get() != truck) chip->Follow(truck);
    };
    follow(playerChip.get(), player->truck.get());
    for (size_t i = 0; i < rivalChips.size(); ++i) {
        // A chip beyond the end of Ais gets no truck, and Bind returns false: with three rival
        // chips and two Ais the board stays hidden.
        CharacterStats* rival = i < stage->Ais.size() ? stage->Ais[i].get() : nullptr;
        follow(rivalChips[i].get(), rival ? rival->truck.get() : nullptr);
    }
    return bound;
}

void ScoreBoard::Update() {
    GameManager* gm = GameManager::GM();
    // Bind comes last, so it is not called without a manager or in Idle.
    const bool inStage = gm && gm->State() != GameState::Idle && Bind();
    if (root && root->activeSelf() != inStage) root->SetActive(inStage);
    const bool inPlay = inStage && (gm->State() == GameState::Play || gm->State() == GameState::End);
    // Placed before the early return, so that labels still showing are switched off when the stage
    // goes.
    PlaceLabels(world().deltaTime(), CurrentGoalScore(), inPlay);
    if (!inStage) return;

    const int goal = CurrentGoalScore();
    if (goal != goal_ && goalText) goalText->SetText("GOAL " + std::to_string(goal));
    goal_ = goal;

    const float dt = world().deltaTime();
    if (playerChip) playerChip->Tick(dt, goal);
    for (const auto& c : rivalChips)
        if (c) c->Tick(dt, goal);

    // player needs no test here, because inStage is true only after Bind has found it.
    const int carried = player->score;
    if (carriedGroup && carriedGroup->activeSelf() != (carried > 0)) carriedGroup->SetActive(carried > 0);
    if (carriedText && carried > 0) carriedText->SetText("+" + std::to_string(carried));

    // The bar's own fill reaches delivered plus carried: in a light tint of the player's colour it reads
    // as "not yet in the truck" behind the solid delivered fill.
    if (playerBar && player->truck) {
        const engine::Color c = TruckColor(*player->truck);
        const engine::Color light = engine::Color::Lerp(engine::Color::white(), c, carriedTint);
        // Both colours are set alike, so the tint stays the same whichever of them the bar uses. A
        // carriedTint of 0 gives white, 1 the truck's own colour.
        playerBar->safeColor = light;
        playerBar->warnColor = light;
    }
}

void ScoreBoard::PlaceLabels(float dt, int goal, bool show) {
    // Fills a member vector, so its storage is used again from frame to frame.
    FollowedTrucks(followed_);
    const std::vector<TruckScript*>& followed = followed_;
    engine::Camera* cam = engine::MainCamera(world());
    const engine::Vector2 screen = engine::ScreenSize(world());
    for (size_t i = 0; i < truckLabels.size(); ++i) {
        ScoreChip* label = truckLabels[i].get();
        if (!label) continue;
        TruckScript* truck = i < followed.size() ? followed[i] : nullptr;
        if (truck && label->truck.get() != truck) label->Follow(truck);
        bool visible = false;
        if (truck && cam && show) {
            // Over the load bed, where the delivered boxes pile up.
            const LiftLoadTruck* bed = label->bed();
            const engine::Vector3 base = bed ? bed->transform().position() : truck->transform().position();
            const engine::Vector3 s = cam->WorldToScreenPoint(base + engine::Vector3{0, labelHeight, 0});
            // The z test is needed because a point behind the camera can still project to a place
            // inside the screen.
            visible = s.z > 0 && !IsOffScreen(s, screen);
            label->transform().SetPosition({s.x, s.y, 0});
        }
        // Counted only while in view: a truck coming back into view counts up what it got meanwhile.
        if (visible) label->Tick(dt, goal);
        // Switched on after the Tick, so a label that comes into view already has this frame's
        // text and colours.
        if (label->gameObject().activeSelf() != visible) label->gameObject().SetActive(visible);
    }
}

} // namespace game
