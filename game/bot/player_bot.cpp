#include "game/bot/player_bot.h"

#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "engine/nav/navigation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/ui/window_manager.h"
#include "game/world/item_script.h"
#include "game/world/spawn_object.h"
#include "game/world/truck_script.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {
constexpr int64_t kBotDevice = 7;
// The money the bot gathers before it goes shopping (less when less wins the stage).
constexpr int kSaveUp = 60;
// Seconds after which the bot gives up walking to one spot.
constexpr double kGiveUpAfter = 15;
// Frames between two path searches.
constexpr long long kPathFrames = 10;

engine::Vector2 BotScreenSize(const engine::World& w) {
    if (auto* s = w.service<engine::Screen>())
        return {static_cast<float>(s->width), static_cast<float>(s->height)};
    return {1080, 1920};
}

const ItemInfo* HeldItem(engine::GameObject* spot) {
    auto* so = spot ? spot->GetComponent<SpawnObject>() : nullptr;
    if (!so || !so->myObject) return nullptr;
    auto* item = so->myObject->GetComponentInChildren<ItemScript>();
    return item ? item->info : nullptr;
}
} // namespace

PlayerBot::PlayerBot(engine::World& world) : world_(world) {}

engine::TouchInput* PlayerBot::touch() const {
    return world_.service<engine::TouchInput>();
}
double PlayerBot::now() const {
    return world_.time();
}

void PlayerBot::Step() {
    GameManager* gm = GameManager::GM();
    if (!gm || !touch()) return;
    if (wait_ > 0) {
        wait_--;
        return;
    }
    const GameState state = gm->State();
    // A stage's result is settled once the next screen's manager has read the save.
    if (!records_.empty() && !records_.back().settled && state != GameState::End &&
        gm->State() != GameState::Idle) {
        records_.back().settled = true;
        records_.back().diamonds = gm->Diamond();
        if (onRecordSettled_) onRecordSettled_(records_.back());
    }
    if (state == GameState::Play && !inPlay_) {
        inPlay_ = true;
        playStart_ = now();
    }
    if (state == GameState::End) {
        Lift();
        if (!inEnd_) {
            inEnd_ = true;
            inPlay_ = false;
            stagesEnded_++;
            CharacterStats* me = gm->player ? gm->player->GetComponent<CharacterStats>() : nullptr;
            BotStageRecord r;
            r.stage = gm->lastOpenedStage; // the stage just played (it advances when the win screen opens)
            r.winner = gm->winner ? gm->winner->gameObject().name : "";
            r.playerWon = me && gm->winner.get() == me;
            r.seconds = now() - playStart_;
            r.delivered = me && me->truck ? me->truck->currentScore : 0;
            records_.push_back(r);
            if (r.playerWon) stagesWon_++;
        }
        TapAButton(); // the result screen, once it is there
        return;
    }
    inEnd_ = false;
    WindowManager* wm = WindowManager::Instance();
    if (state == GameState::Start && !GameManager::isStage && wm && wm->currentWindow() == Windows::Main) {
        SwipeToPlay();
        return;
    }
    if (state == GameState::Start) {
        TapAButton(); // the tutorial's pages
        return;
    }
    if (state == GameState::Play) {
        CharacterStats* me = gm->player ? gm->player->GetComponent<CharacterStats>() : nullptr;
        if (me) Play(*me);
    }
}

void PlayerBot::Play(CharacterStats& me) {
    Stage* stage = Stage::Instance();
    if (!stage) return;
    const engine::Vector3 pos = me.transform().position();
    auto nearest = [&](const std::vector<engine::Ref<engine::GameObject>>& spots,
                       auto ok) -> engine::GameObject* {
        engine::GameObject* best = nullptr;
        float bestD = std::numeric_limits<float>::max();
        for (auto& s : spots) {
            if (!s || !ok(s.get()) || (s.get() == skip_.get() && now() < skipUntil_)) continue;
            float d = engine::Vector3::Distance(pos, s->transform().position());
            if (d < bestD) {
                bestD = d;
                best = s.get();
            }
        }
        return best;
    };
    auto affordable = [&](engine::GameObject* s) {
        const ItemInfo* i = HeldItem(s);
        return i && i->price <= me.money;
    };
    auto hasMoney = [](engine::GameObject* s) {
        auto* so = s->GetComponent<SpawnObject>();
        return so && so->myObject;
    };
    engine::GameObject* goal = nullptr;
    engine::GameObject* bills = nearest(stage->moneys, hasMoney);
    engine::GameObject* dock = me.truck && me.truck->dokingSpot ? me.truck->dokingSpot.get() : nullptr;
    // A plausible player saves up before shopping (money is refused while carrying), buys until the
    // money is gone, and delivers a full load, a load that wins, or before the stack gets too tall.
    // Worked out wide: a goal or a score near the int limit must not wrap the difference round.
    const long long needed =
        static_cast<long long>(stage->goalScore) - (me.truck ? me.truck->currentScore : 0) - me.score;
    const int saveUp = static_cast<int>(std::clamp<long long>(needed, 10, kSaveUp));
    const bool heavy = me.itemStack >= 6;
    engine::GameObject* shop = nullptr;
    for (auto* list : {&stage->HighItems, &stage->MidItems, &stage->LowItems})
        if (!shop) shop = nearest(*list, affordable);
    // A heavier carrier close by: take the load home rather than dance round it.
    bool threatened = false;
    for (auto& ai : stage->Ais)
        if (ai && me.itemStack > 0 && ai->itemStack > me.itemStack &&
            engine::Vector3::Distance(pos, ai->transform().position()) < 6.0f)
            threatened = true;
    if (me.itemStack > 0 && (heavy || !shop || needed <= 0 || threatened) && dock)
        goal = dock;
    else if (shop && (me.itemStack > 0 || me.money >= saveUp || !bills))
        goal = shop;
    else if (me.itemStack == 0)
        goal = bills;
    else
        goal = dock;
    // A spot it cannot get to (walled in by others, taken every time): try another for a while.
    if (goal != goal_.get()) {
        goal_ = goal;
        goalSince_ = now();
    } else if (goal != dock && now() - goalSince_ > kGiveUpAfter) {
        skip_ = goal;
        skipUntil_ = now() + kGiveUpAfter;
        goal_ = nullptr;
    }
    if (!goal) {
        Joystick({});
        return;
    }
    // Walk the navigation mesh's path, not the straight line through the houses.
    // The path is worked out again a few times a second or when the goal changes; corners drop off as
    // the bot reaches them.
    engine::Vector3 target = goal->transform().position();
    if (auto* nav = world_.service<engine::Navigation>()) {
        if (goal != pathGoal_.get() || world_.frameCount() - pathFrame_ >= kPathFrames) {
            pathGoal_ = goal;
            pathFrame_ = world_.frameCount();
            if (!nav->CalculatePath(pos, target, path_)) path_.clear();
        }
        while (!path_.empty() &&
               engine::Vector3::Distance({path_.front().x, pos.y, path_.front().z}, pos) <= 0.6f)
            path_.erase(path_.begin());
        if (!path_.empty()) target = path_.front();
    }
    engine::Vector3 d = target - pos;
    d.y = 0;
    // Keep clear of carriers that would crush this stack.
    for (auto& ai : stage->Ais) {
        if (!ai || ai->itemStack <= me.itemStack || me.itemStack == 0) continue;
        engine::Vector3 away = pos - ai->transform().position();
        away.y = 0;
        float dist = away.magnitude();
        if (dist < 5.0f && dist > 1e-3f) d += away.normalized() * (12.0f / dist);
    }
    if (d.sqrMagnitude() < 0.04f) {
        Joystick({});
        return;
    }
    engine::Vector3 n = d.normalized();
    Joystick({n.x, n.z});
}

void PlayerBot::Joystick(engine::Vector2 dir) {
    engine::TouchInput* t = touch();
    engine::Vector2 size = BotScreenSize(world_);
    engine::Vector2 centre{size.x * 0.5f, size.y * 0.3f}; // the lower half, where a thumb rests
    if (dir.sqrMagnitude() < 1e-6f) {
        Lift();
        return;
    }
    if (stickFinger_ < 0) { // the finger lands this frame and pulls from the next one
        stickFinger_ = nextFinger_++;
        t->FingerDown(kBotDevice, stickFinger_, centre, now());
        return;
    }
    t->FingerMove(kBotDevice, stickFinger_, centre + dir.normalized() * (size.x * 0.12f), now());
}

void PlayerBot::Lift() {
    if (stickFinger_ < 0) return;
    engine::Vector2 size = BotScreenSize(world_);
    touch()->FingerUp(kBotDevice, stickFinger_, {size.x * 0.5f, size.y * 0.3f}, now());
    stickFinger_ = -1;
}

void PlayerBot::SwipeToPlay() {
    engine::TouchInput* t = touch();
    engine::Vector2 size = BotScreenSize(world_);
    const float y = size.y * 0.45f;
    if (swipeFinger_ < 0) {
        swipeFinger_ = nextFinger_++;
        swipeFrame_ = 0;
        t->FingerDown(kBotDevice, swipeFinger_, {size.x * 0.2f, y}, now());
        return;
    }
    swipeFrame_++;
    float x = size.x * (0.2f + 0.1f * static_cast<float>(swipeFrame_));
    if (swipeFrame_ < 6) {
        t->FingerMove(kBotDevice, swipeFinger_, {x, y}, now());
        return;
    }
    t->FingerUp(kBotDevice, swipeFinger_, {x, y}, now());
    swipeFinger_ = -1;
    wait_ = 30; // give the stage time to load before trying again
}

void PlayerBot::TapAButton() {
    engine::TouchInput* t = touch();
    if (tapFinger_ >= 0) { // the finger that went down last frame lifts: that is the tap
        t->FingerUp(kBotDevice, tapFinger_, tapAt_, now());
        tapFinger_ = -1;
        wait_ = 20;
        return;
    }
    // The buttons of the screens on show; those that go on to the next stage come first.
    engine::Button* pick = nullptr;
    int pickRank = -1;
    for (engine::Button* b : world_.FindObjectsOfType<engine::Button>()) {
        if (!b->IsInteractable()) continue;
        int rank = 0;
        for (auto& call : b->onClick) {
            const std::string& m = call.method;
            if (m == "StartScene" || m.find("Skip") != std::string::npos ||
                m.find("Next") != std::string::npos || m.find("Close") != std::string::npos || m == "Open2")
                rank = 3;
            else if (m.find("Continue") != std::string::npos || m.find("Retry") != std::string::npos)
                rank = std::max(rank, 2);
            else if (m.find("Main") != std::string::npos)
                rank = std::max(rank, 1);
        }
        if (rank > pickRank) {
            pickRank = rank;
            pick = b;
        }
    }
    if (!pick) {
        wait_ = 5; // nothing to tap yet: look again in a few frames
        return;
    }
    auto* rect = pick->GetComponent<engine::RectTransform>();
    if (!rect) return;
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    engine::Vector2 c{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    tapFinger_ = nextFinger_++;
    tapAt_ = c;
    t->FingerDown(kBotDevice, tapFinger_, c, now());
}

} // namespace game
