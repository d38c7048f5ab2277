#pragma once
// The game as a player meets it, from the boot scene through the main screen into a stage: the session
// fixture with the ways a player reaches and plays a stage (steering, walking onto a spot, buying).
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/audio/sound_manager.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/character_stats.h"
#include "game/characters/player_controller.h"
#include "game/flow/session_fixture.h"
#include "game/flow/stage.h"
#include "game/input/multi_touch.h"
#include "game/ui/tutorial.h"
#include "game/world/item_script.h"
#include "game/world/spawn_object.h"
#include "game/world/truck_script.h"

#include <functional>
#include <optional>

namespace gametest {

using namespace engine;
using namespace game;

class StagePlay : public SessionTest {
protected:
    // Boots the game (over `save`; without one, as a fresh install) and waits for the main screen. A
    // second boot is the game started again over the same data folder.
    void Boot(const std::optional<SaveData>& save = std::nullopt) {
        thumbDown_ = false;
        RunOptions opts = Headless();
        opts.seed = 11;
        ASSERT_NO_FATAL_FAILURE(StartSession(opts, save));
        ASSERT_TRUE(
            StepUntil([] { return gm() && !GameManager::isStage && gm()->State() == GameState::Start; }, 10))
            << "the main screen never came";
    }
    // Boots over a save with the tutorial already seen and plays stage 1 up to its play.
    void PlayFirstStage() {
        ASSERT_NO_FATAL_FAILURE(Boot(SaveData{.tutorialDone = true}));
        ASSERT_NO_FATAL_FAILURE(PlayNextStage());
    }
    // Starts the next stage as the main screen's swipe does and waits through its intro for play;
    // `tutorialShown` tells whether the tutorial stood in the way (it is closed as its button does).
    void PlayNextStage(bool* tutorialShown = nullptr) {
        const GameManager* before = gm();
        gm()->StartScene();
        ASSERT_TRUE(StepUntil(
            [&] { return gm() != before && GameManager::isStage && gm() && gm()->curStageInfo; }, 5))
            << "the stage never loaded";
        bool shown = false;
        ASSERT_TRUE(StepUntil(
            [&] {
                if (Tutorial* t = world().FindObjectOfType<Tutorial>(); t && !t->isDone) {
                    shown = true;
                    t->CloseTutorial();
                }
                return gm()->State() == GameState::Play;
            },
            30))
            << "the intro never ended in play";
        if (tutorialShown) *tutorialShown = shown;
    }

    Stage* stage() { return gm()->curStageInfo.get(); }
    CharacterStats* player() { return gm()->player ? gm()->player->GetComponent<CharacterStats>() : nullptr; }
    AiBehaviour* rival(size_t i) { return stage()->Ais[i]->GetComponent<AiBehaviour>(); }
    SoundManager* sound() { return SoundManager::Instance(); }
    MultiTouch* touch() { return world().FindObjectOfType<MultiTouch>(); }

    // Puts a character at a place, facing along `facing` (its navigation agent too, if it walks by one).
    static void Place(CharacterStats* c, Vector3 at, Vector3 facing = {0, 0, 1}) {
        c->transform().SetPosition(at);
        c->transform().SetRotation(Quaternion::LookRotation(facing));
        if (auto* agent = c->GetComponent<NavMeshAgent>(); agent && agent->enabled()) agent->Warp(at);
    }
    // A thumb on the lower half of the screen pulls the joystick along (x, z) of the world; it lands
    // in one frame and pulls from the next. Zero lifts it.
    void Steer(Vector2 dir) {
        TouchInput* t = world().service<TouchInput>();
        ASSERT_NE(t, nullptr);
        const Vector2 size = ScreenSize(world());
        const Vector2 rest{size.x * 0.5f, size.y * 0.3f};
        if (dir.sqrMagnitude() < 1e-6f) {
            if (thumbDown_) t->FingerUp(kThumb, 0, rest, world().time());
            thumbDown_ = false;
            return;
        }
        if (!thumbDown_) {
            t->FingerDown(kThumb, 0, rest, world().time());
            thumbDown_ = true;
            world().Step(kDt);
        }
        t->FingerMove(kThumb, 0, rest + dir.normalized() * (size.x * 0.12f), world().time());
    }
    // The player comes from `from` in front of a spot and walks onto it until done() holds.
    bool WalkOnto(GameObject& spot, const std::function<bool()>& done, Vector3 from = {2.5f, 0, 0}) {
        const Vector3 at = spot.transform().position();
        Place(player(), {at.x + from.x, player()->transform().position().y, at.z + from.z}, -from);
        const bool ok = StepUntil(
            [&] {
                const Vector3 to = at - player()->transform().position();
                Steer({to.x, to.z});
                return done();
            },
            2);
        Steer({});
        return ok;
    }
    // The item an item spot holds now, or null while it waits to fill again.
    static ItemScript* ItemAt(GameObject& spot) {
        auto* so = spot.GetComponent<SpawnObject>();
        return so && so->myObject ? so->myObject->GetComponentInChildren<ItemScript>() : nullptr;
    }
    // The kind of item the stage's first spot of a value class holds now.
    const ItemInfo& Shelf(ItemValue value) {
        auto& spots = value == ItemValue::Low   ? stage()->LowItems
                      : value == ItemValue::Mid ? stage()->MidItems
                                                : stage()->HighItems;
        ItemScript* item = spots.empty() || !spots[0] ? nullptr : ItemAt(*spots[0]);
        EXPECT_TRUE(item && item->info) << "no item of value class " << static_cast<int>(value);
        static const ItemInfo none;
        return item && item->info ? *item->info : none;
    }
    // The character buys one such item, by the game's purchase rule, with the price given to it.
    void Carry(CharacterStats* c, const ItemInfo& info) {
        c->money += info.price;
        ASSERT_TRUE(gm()->ItemCollsion(*c, info)) << c->gameObject().name;
    }
    // A rival walks to its own docking spot and, with nothing to unload, stays there, turned to face
    // along `facing`.
    void ParkAtDock(AiBehaviour* r, Vector3 facing = {0, 0, 1}) {
        r->SetState(AIState::GoTruck);
        auto* agent = r->GetComponent<NavMeshAgent>();
        ASSERT_TRUE(StepUntil([&] { return agent->isStopped; }, 5))
            << r->gameObject().name << " never docked";
        r->transform().SetRotation(Quaternion::LookRotation(facing));
    }
    Vector3 Dock(CharacterStats* c) { return c->truck->dokingSpot->transform().position(); }
    // The rival whose docking spot is nearest the player's.
    AiBehaviour* Neighbour() {
        AiBehaviour* best = nullptr;
        for (size_t i = 0; i < stage()->Ais.size(); ++i)
            if (!best || Vector3::Distance(Dock(rival(i)->stats.get()), Dock(player())) <
                             Vector3::Distance(Dock(best->stats.get()), Dock(player())))
                best = rival(i);
        return best;
    }

private:
    static constexpr int64_t kThumb = 3;
    bool thumbDown_ = false;
};

} // namespace gametest
