#include "game/bot/player_bot.h"

#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "engine/nav/navigation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/bot/bot_buttons.h"
#include "game/characters/character_stats.h"
#include "game/characters/unit_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/ui/window_manager.h"
#include "game/world/item_script.h"
#include "game/world/spawn_object.h"
#include "game/world/truck_script.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {
constexpr int64_t kBotDevice = 7;
// Frames between two path searches.
constexpr long long kPathFrames = 10;
// World units from a path corner at which the bot counts it reached and heads for the next one.
constexpr float kCornerReached = 0.6f;
// World units from the way point within which the bot lets go of the joystick (it is there).
constexpr float kArrived = 0.2f;
// How hard a heavier carrier pushes the bot's aim away: the push, in world units of the way ahead, is
// this over the distance to the carrier (world units), so it grows as the carrier comes closer.
constexpr float kDodgePush = 12.0f;
// Mixed into the game's seed for the bot's own random source.
constexpr uint64_t kBotDice = 0x9e3779b97f4a7c15ull;
// A person's current goal counts this much nearer when it compares spots (it does not change its mind
// over a step or two).
constexpr float kStickToGoal = 0.75f;
// Seconds a person goes by where it last saw a rival.
constexpr double kRivalMemorySeconds = 1.0;
// Seconds after which a person looks again along a street it has seen.
constexpr double kLookAgainSeconds = 8.0;
// Out of how many of the nearest unseen spots a person picks where to look next.
constexpr int kExploreChoices = 3;
// Where the thumb rests for the joystick (fractions of the screen's width and height from the bottom
// left), and how far it pulls (a fraction of the screen's width).
constexpr float kThumbX = 0.5f, kThumbY = 0.3f;
constexpr float kStickPull = 0.12f;
// The swipe that starts a stage: at this height (fraction of the screen), from kSwipeFromX across the
// screen by kSwipeStepX per frame over kSwipeFrames frames.
constexpr float kSwipeY = 0.45f;
constexpr float kSwipeFromX = 0.2f;
constexpr float kSwipeStepX = 0.1f;
constexpr int kSwipeFrames = 6;
// Frames the bot waits after a swipe (the stage loads), after a tap (the next screen opens) and when
// there is nothing to tap yet.
constexpr int kWaitAfterSwipeFrames = 30;
constexpr int kWaitAfterTapFrames = 20;
constexpr int kWaitForButtonFrames = 5;
// The screen the bot assumes when the game has none (pixels, a phone held upright).
constexpr float kDefaultScreenWidth = 1080, kDefaultScreenHeight = 1920;
constexpr float kDegToRad = 3.14159265f / 180.0f;

std::string KindName(UnitType t) {
    for (const auto& e : kUnitTypeNames)
        if (e.value == t) return e.name;
    return "?";
}

// A standard normal number (the sum of twelve uniform ones, less six).
float Gaussian(engine::Random& r) {
    float s = 0;
    for (int i = 0; i < 12; ++i)
        s += r.value();
    return s - 6.0f;
}

engine::Vector2 BotScreenSize(const engine::World& w) {
    if (auto* s = w.service<engine::Screen>())
        return {static_cast<float>(s->width), static_cast<float>(s->height)};
    return {kDefaultScreenWidth, kDefaultScreenHeight};
}

const ItemInfo* HeldItem(engine::GameObject* spot) {
    auto* so = spot ? spot->GetComponent<SpawnObject>() : nullptr;
    if (!so || !so->myObject) return nullptr;
    auto* item = so->myObject->GetComponentInChildren<ItemScript>();
    return item ? item->info : nullptr;
}
} // namespace

PlayerBot::PlayerBot(engine::World& world, BotProfile profile)
    : world_(world), profile_(std::move(profile)), random_(world.random().seed() ^ kBotDice) {}

engine::TouchInput* PlayerBot::touch() const {
    return world_.service<engine::TouchInput>();
}
double PlayerBot::now() const {
    return world_.time();
}

BotStageRecord PlayerBot::StageRecord(const GameManager& gm, const CharacterStats* me) const {
    BotStageRecord r;
    r.stage = gm.lastOpenedStage; // the stage just played (it advances when the win screen opens)
    r.profile = profile_.name;
    r.winner = gm.winner ? gm.winner->gameObject().name : "";
    r.playerWon = me && gm.winner.get() == me;
    r.seconds = now() - playStart_;
    r.delivered = me && me->truck ? me->truck->currentScore : 0;
    r.deliveries = deliveries_.empty() ? 0 : deliveries_[0];
    if (const Stage* stage = gm.curStageInfo.get()) {
        r.goal = stage->goalScore;
        for (size_t i = 0; i < stage->Ais.size(); ++i) {
            const CharacterStats* ai = stage->Ais[i].get();
            BotRivalRecord rival;
            if (ai && ai->stats) rival.kind = KindName(ai->stats->type);
            rival.delivered = ai && ai->truck ? ai->truck->currentScore : 0;
            rival.deliveries = i + 1 < deliveries_.size() ? deliveries_[i + 1] : 0;
            r.rivals.push_back(rival);
        }
    }
    return r;
}

void PlayerBot::CountDeliveries(const Stage& stage, const CharacterStats& me) {
    std::vector<const TruckScript*> trucks{me.truck.get()};
    for (const auto& ai : stage.Ais)
        trucks.push_back(ai ? ai->truck.get() : nullptr);
    truckScores_.resize(trucks.size(), 0);
    deliveries_.resize(trucks.size(), 0);
    for (size_t i = 0; i < trucks.size(); ++i) {
        const int score = trucks[i] ? trucks[i]->currentScore : 0;
        if (score > truckScores_[i]) deliveries_[i]++;
        truckScores_[i] = score;
    }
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
        records_.back().skins = OwnedSkins(*gm);
        if (onRecordSettled_) onRecordSettled_(records_.back());
    }
    if (storageBot_.Step()) return;
    CharacterStats* me = gm->player ? gm->player->GetComponent<CharacterStats>() : nullptr;
    if (state == GameState::Play && !inPlay_) {
        inPlay_ = true;
        playStart_ = now();
        sight_.Reset();
        truckScores_.clear();
        deliveries_.clear();
        nextPlan_ = now();
        carrying_ = false;
        saveUp_ = random_.Range(profile_.saveUpMin, profile_.saveUpMax + 1);
    }
    // The delivery that wins ends play in its own frame: count it too.
    if ((state == GameState::Play || (state == GameState::End && !inEnd_)) && me && Stage::Instance())
        CountDeliveries(*Stage::Instance(), *me);
    if (state == GameState::End) {
        Lift();
        if (!inEnd_) {
            inEnd_ = true;
            inPlay_ = false;
            stagesEnded_++;
            records_.push_back(StageRecord(*gm, me));
            if (records_.back().playerWon) stagesWon_++;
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
    if (state == GameState::Play && me) Play(*me);
}

void PlayerBot::Play(CharacterStats& me) {
    Stage* stage = Stage::Instance();
    if (!stage) return;
    engine::GameObject* goal =
        profile_.seesOnlyScreen ? ChooseAsPerson(*stage, me) : ChooseStrong(*stage, me);
    engine::GameObject* dock = me.truck && me.truck->dokingSpot ? me.truck->dokingSpot.get() : nullptr;
    // A spot it cannot get to (walled in by others, taken every time): try another for a while.
    if (goal != goal_.get()) {
        goal_ = goal;
        goalSince_ = now();
    } else if (goal != dock && now() - goalSince_ > profile_.giveUpSeconds) {
        skip_ = goal;
        skipUntil_ = now() + profile_.giveUpSeconds;
        goal_ = nullptr;
        nextPlan_ = now();
    }
    WalkTo(goal, *stage, me);
}

engine::GameObject* PlayerBot::ChooseStrong(const Stage& stage, const CharacterStats& me) {
    const engine::Vector3 pos = me.transform().position();
    // The nearest of the spots (given by index) that pass `ok`, passing over the one given up on.
    auto nearest = [&](size_t count, auto spotAt, auto ok) -> engine::GameObject* {
        engine::GameObject* best = nullptr;
        float bestD = std::numeric_limits<float>::max();
        for (size_t k = 0; k < count; ++k) {
            engine::GameObject* s = spotAt(k);
            if (!s || !ok(k, s) || (s == skip_.get() && now() < skipUntil_)) continue;
            float d = engine::Vector3::Distance(pos, s->transform().position());
            if (d < bestD) {
                bestD = d;
                best = s;
            }
        }
        return best;
    };
    // What each shelf holds, looked up once for this choice: the lists one after another.
    held_.clear();
    const std::vector<engine::Ref<engine::GameObject>>* shelves[] = {&stage.HighItems, &stage.MidItems,
                                                                     &stage.LowItems};
    for (auto* list : shelves)
        for (auto& s : *list)
            held_.push_back(HeldItem(s.get()));
    auto hasMoney = [](size_t, engine::GameObject* s) {
        auto* so = s->GetComponent<SpawnObject>();
        return so && so->myObject;
    };
    engine::GameObject* bills = nearest(
        stage.moneys.size(), [&](size_t k) { return stage.moneys[k].get(); }, hasMoney);
    engine::GameObject* dock = me.truck && me.truck->dokingSpot ? me.truck->dokingSpot.get() : nullptr;
    // A plausible player saves up before shopping (money is refused while carrying), buys until the
    // money is gone, and delivers a full load, a load that wins, or before the stack gets too tall.
    // Worked out wide: a goal or a score near the int limit must not wrap the difference round.
    const long long needed =
        static_cast<long long>(stage.goalScore) - (me.truck ? me.truck->currentScore : 0) - me.score;
    // The money that buys what is still needed, at the best price per point on the shelves.
    double pricePerPoint = 1;
    bool priced = false;
    for (const ItemInfo* i : held_)
        if (i && i->itemScore > 0) {
            const double r = static_cast<double>(i->price) / i->itemScore;
            pricePerPoint = priced ? std::min(pricePerPoint, r) : r;
            priced = true;
        }
    const double neededMoney = std::ceil(static_cast<double>(needed) * pricePerPoint);
    const int saveUp =
        static_cast<int>(std::clamp<double>(neededMoney, profile_.saveUpMin, profile_.saveUpMax));
    const bool heavy = me.itemStack >= profile_.deliverAtStack;
    engine::GameObject* shop = nullptr;
    size_t first = 0; // where the list's entries start in held_
    for (auto* list : shelves) {
        if (!shop)
            shop = nearest(
                list->size(), [&](size_t k) { return (*list)[k].get(); },
                [&](size_t k, engine::GameObject*) {
                    const ItemInfo* i = held_[first + k];
                    return i && i->price <= me.money;
                });
        first += list->size();
    }
    // A heavier carrier close by: take the load home rather than dance round it.
    bool threatened = false;
    for (auto& ai : stage.Ais)
        if (ai && me.itemStack > 0 && ai->itemStack > me.itemStack &&
            engine::Vector3::Distance(pos, ai->transform().position()) < profile_.threatDistance)
            threatened = true;
    if (me.itemStack > 0 && (heavy || !shop || needed <= 0 || threatened) && dock) return dock;
    if (shop && (me.itemStack > 0 || me.money >= saveUp || !bills)) return shop;
    if (me.itemStack == 0) return bills;
    return dock;
}

engine::GameObject* PlayerBot::ChooseAsPerson(const Stage& stage, const CharacterStats& me) {
    sight_.Look(world_, stage, me, now(), true);
    sight_.Recall(now() - profile_.reactionSeconds);
    if (now() < nextPlan_ && goal_) return goal_.get();
    nextPlan_ = now() + profile_.replanSeconds +
                random_.Range(-1.0f, 1.0f) * static_cast<float>(profile_.replanJitterSeconds);

    const BotSight::Self& self = sight_.self();
    const engine::Vector3 pos = me.transform().position();
    // A new trip: a new idea of how much money makes it worth shopping.
    if (carrying_ && self.itemStack == 0) saveUp_ = random_.Range(profile_.saveUpMin, profile_.saveUpMax + 1);
    carrying_ = self.itemStack > 0;
    // The nearest spot it knows that suits; the current goal counts a little nearer (nobody changes their
    // mind over a step or two).
    auto nearest = [&](auto ok) -> engine::GameObject* {
        engine::GameObject* best = nullptr;
        float bestD = std::numeric_limits<float>::max();
        for (const BotSight::Spot& s : sight_.spots()) {
            if (!s.spot || s.seenAt < 0 || !ok(s)) continue;
            if (s.spot.get() == skip_.get() && now() < skipUntil_) continue;
            float d = engine::Vector3::Distance(pos, s.position);
            if (s.spot.get() == goal_.get()) d *= kStickToGoal;
            if (d < bestD) {
                bestD = d;
                best = s.spot.get();
            }
        }
        return best;
    };
    engine::GameObject* shop =
        nearest([&](const BotSight::Spot& s) { return s.item && s.holds && s.item->price <= self.money; });
    engine::GameObject* bills =
        nearest([](const BotSight::Spot& s) { return s.kind == SpotKind::Money && s.holds; });
    engine::GameObject* dock = me.truck && me.truck->dokingSpot ? me.truck->dokingSpot.get() : nullptr;
    const int needed = stage.goalScore - self.truckScore - self.score;
    bool threatened = false;
    for (const BotSight::Rival& r : sight_.rivals())
        if (self.itemStack > 0 && r.seenAt >= now() - kRivalMemorySeconds && r.itemStack > self.itemStack &&
            engine::Vector3::Distance(pos, r.position) < profile_.threatDistance)
            threatened = true;
    if (self.itemStack > 0 &&
        (self.itemStack >= profile_.deliverAtStack || !shop || needed <= 0 || threatened))
        return dock;
    if (shop && (self.itemStack > 0 || self.money >= saveUp_ || !bills)) return shop;
    if (self.itemStack == 0) return bills ? bills : Explore(pos);
    return dock;
}

engine::GameObject* PlayerBot::Explore(engine::Vector3 pos) {
    // Keeps walking where it set out to look, while that is still out of sight.
    if (goal_ && BotSight::OnScreen(world_, goal_->transform().position()) == false) {
        for (const BotSight::Spot& s : sight_.spots())
            if (s.spot.get() == goal_.get() && (s.seenAt < 0 || s.seenAt < now() - kLookAgainSeconds))
                return goal_.get();
    }
    // Else the streets it has not looked along for a while, the nearer the likelier.
    std::vector<std::pair<float, engine::GameObject*>> unseen;
    for (const BotSight::Spot& s : sight_.spots())
        if (s.spot && (s.seenAt < 0 || s.seenAt < now() - kLookAgainSeconds) &&
            !(s.spot.get() == skip_.get() && now() < skipUntil_))
            unseen.emplace_back(engine::Vector3::Distance(pos, s.position), s.spot.get());
    if (unseen.empty()) {
        const auto& all = sight_.spots();
        if (all.empty()) return nullptr;
        return all[static_cast<size_t>(random_.Range(0, static_cast<int>(all.size())))].spot.get();
    }
    std::sort(unseen.begin(), unseen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int pick = random_.Range(0, std::min<int>(kExploreChoices, static_cast<int>(unseen.size())));
    return unseen[static_cast<size_t>(pick)].second;
}

void PlayerBot::WalkTo(engine::GameObject* goal, const Stage& stage, const CharacterStats& me) {
    if (!goal) {
        Joystick({});
        return;
    }
    const engine::Vector3 pos = me.transform().position();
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
               engine::Vector3::Distance({path_.front().x, pos.y, path_.front().z}, pos) <= kCornerReached)
            path_.erase(path_.begin());
        if (!path_.empty()) target = path_.front();
    }
    engine::Vector3 d = target - pos;
    d.y = 0;
    // Keep clear of carriers that would crush this stack: all of them for the strong bot, the ones it
    // saw a moment ago for a person.
    auto keepClear = [&](engine::Vector3 at, int stack) {
        if (stack <= me.itemStack || me.itemStack == 0) return;
        engine::Vector3 away = pos - at;
        away.y = 0;
        float dist = away.magnitude();
        if (dist < profile_.dodgeRadius && dist > 1e-3f) d += away.normalized() * (kDodgePush / dist);
    };
    if (profile_.seesOnlyScreen) {
        for (const BotSight::Rival& r : sight_.rivals())
            if (r.seenAt >= now() - kRivalMemorySeconds) keepClear(r.position, r.itemStack);
    } else {
        for (auto& ai : stage.Ais)
            if (ai) keepClear(ai->transform().position(), ai->itemStack);
    }
    if (d.sqrMagnitude() < kArrived * kArrived) {
        Joystick({});
        return;
    }
    engine::Vector3 n = d.normalized();
    if (profile_.steerErrorDegrees > 0) {
        // The aim wanders round the wanted direction and comes back (a slowly drifting error).
        const float dt = world_.deltaTime();
        const float tau = std::max(profile_.steerErrorSeconds, 1e-3f);
        steerError_ += -steerError_ / tau * dt +
                       profile_.steerErrorDegrees * std::sqrt(2 * dt / tau) * Gaussian(random_);
        const float a = steerError_ * kDegToRad;
        n = {n.x * std::cos(a) - n.z * std::sin(a), 0, n.x * std::sin(a) + n.z * std::cos(a)};
    }
    Joystick({n.x, n.z});
}

void PlayerBot::Joystick(engine::Vector2 dir) {
    engine::TouchInput* t = touch();
    engine::Vector2 size = BotScreenSize(world_);
    engine::Vector2 centre{size.x * kThumbX, size.y * kThumbY};
    if (dir.sqrMagnitude() < 1e-6f) {
        Lift();
        return;
    }
    if (stickFinger_ < 0) { // the finger lands this frame and pulls from the next one
        stickFinger_ = nextFinger_++;
        t->FingerDown(kBotDevice, stickFinger_, centre, now());
        return;
    }
    t->FingerMove(kBotDevice, stickFinger_, centre + dir.normalized() * (size.x * kStickPull), now());
}

void PlayerBot::Lift() {
    if (stickFinger_ < 0) return;
    engine::Vector2 size = BotScreenSize(world_);
    touch()->FingerUp(kBotDevice, stickFinger_, {size.x * kThumbX, size.y * kThumbY}, now());
    stickFinger_ = -1;
}

void PlayerBot::SwipeToPlay() {
    engine::TouchInput* t = touch();
    engine::Vector2 size = BotScreenSize(world_);
    const float y = size.y * kSwipeY;
    if (swipeFinger_ < 0) {
        swipeFinger_ = nextFinger_++;
        swipeFrame_ = 0;
        t->FingerDown(kBotDevice, swipeFinger_, {size.x * kSwipeFromX, y}, now());
        return;
    }
    swipeFrame_++;
    float x = size.x * (kSwipeFromX + kSwipeStepX * static_cast<float>(swipeFrame_));
    if (swipeFrame_ < kSwipeFrames) {
        t->FingerMove(kBotDevice, swipeFinger_, {x, y}, now());
        return;
    }
    t->FingerUp(kBotDevice, swipeFinger_, {x, y}, now());
    swipeFinger_ = -1;
    wait_ = kWaitAfterSwipeFrames;
}

void PlayerBot::TapAButton() {
    engine::TouchInput* t = touch();
    if (tapFinger_ >= 0) { // the finger that went down last frame lifts: that is the tap
        t->FingerUp(kBotDevice, tapFinger_, tapAt_, now());
        tapFinger_ = -1;
        wait_ = kWaitAfterTapFrames;
        return;
    }
    // The buttons of the screens on show; those that go on to the next stage come first.
    engine::Button* pick = nullptr;
    int pickRank = -1;
    for (engine::Button* b : ButtonsOnShow(world_)) {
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
        wait_ = kWaitForButtonFrames;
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
