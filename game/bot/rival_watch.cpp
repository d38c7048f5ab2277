/*
 * Times how long each AI rival stays near one place during play and keeps the standstills that
 * last long enough to report. Step adds the frame's delta time to its own play clock, opens a
 * standstill through Begin and lengthens it while the rival stays within the radius. Finish closes
 * it when the rival moves off, is held by the rules or play stops. The watched rivals are gathered
 * when play starts and dropped when it stops, while the finished standstills stay for
 * longestSeconds to read.
 */
#include "game/bot/rival_watch.h"

#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/world/item_script.h"
#include "game/world/spawn_object.h"

#include <algorithm>

namespace game {

namespace {

const ItemInfo* HeldItem(const engine::GameObject* spot) {
    auto* so = spot ? spot->GetComponent<SpawnObject>() : nullptr;
    if (!so || !so->myObject) return nullptr;
    auto* item = so->myObject->GetComponentInChildren<ItemScript>();
    return item ? item->info : nullptr;
}

// Empty shelves and null spots are passed over, since HeldItem gives null for both, so fn can take
// plain references.
template <class Fn>
void ForEachShelf(const Stage& stage, Fn fn) {
    for (const auto* list : {&stage.LowItems, &stage.MidItems, &stage.HighItems})
        for (const auto& spot : *list)
            if (const ItemInfo* info = HeldItem(spot.get())) fn(*spot, *info);
}

std::string Name(UnitType t) {
    for (const auto& e : kUnitTypeNames)
        if (e.value == t) return e.name;
    return "?";
}

std::string Name(AIState s) {
    for (const auto& e : kAIStateNames)
        if (e.value == s) return e.name;
    return "?";
}

// Something the rules mean holds the rival where it is: a stun, the wait at its own docking spot, or an
// agent switched off.
bool Held(const AiBehaviour& ai) {
    if (ai.stats && ai.stats->isStuned) return true;
    if (ai.State() == AIState::Stuned) return true;
    // A missing agent counts as held too; Step relies on this when it uses ai.agent unchecked
    // after this test.
    if (!ai.agent || !ai.agent->enabled()) return true;
    return ai.State() == AIState::GoTruck && ai.agent->isStopped;
}

} // namespace

double RivalWatch::longestSeconds() const {
    double longest = 0;
    for (const RivalStandstill& s : done_)
        longest = std::max(longest, s.seconds);
    return longest;
}

void RivalWatch::Finish(Watched& w, bool untilTheEnd) {
    // Does nothing when no standstill is open, so Step can call it on every frame a rival is held.
    if (!w.standing) return;
    w.standing = false;
    w.now.untilTheEnd = untilTheEnd;
    if (w.now.seconds >= kStandstillReportSeconds) done_.push_back(w.now);
}

void RivalWatch::Begin(Watched& w, const AiBehaviour& ai, double playTime) {
    w.standing = true;
    RivalStandstill& s = w.now;
    s = RivalStandstill{};
    if (GameManager* gm = GameManager::GM()) s.stage = gm->lastOpenedStage;
    s.rival = ai.gameObject().name;
    s.kind = ai.stats && ai.stats->stats ? Name(ai.stats->stats->type) : "?";
    s.states = Name(ai.State());
    s.start = playTime;
    s.at = ai.transform().position();
    s.money = ai.stats ? ai.stats->money : 0;
    s.itemStack = ai.stats ? ai.stats->itemStack : 0;
    s.toDestination = ai.agent ? engine::Vector3::Distance(s.at, ai.agent->destination()) : 0;
    if (const Stage* stage = Stage::Instance())
        ForEachShelf(*stage, [&](const engine::GameObject& spot, const ItemInfo& info) {
            if (info.price > s.money) return;
            float d = engine::Vector3::Distance(s.at, spot.transform().position());
            // A negative distance means none found yet, so the first affordable shelf is taken
            // however far it is.
            if (s.nearestAffordable < 0 || d < s.nearestAffordable) s.nearestAffordable = d;
        });
}

void RivalWatch::Step() {
    GameManager* gm = GameManager::GM();
    const Stage* stage = Stage::Instance();
    const bool play = gm && stage && gm->State() == GameState::Play;
    if (!play) {
        if (inPlay_) {
            const bool ended = gm && gm->State() == GameState::End;
            for (Watched& w : watched_)
                Finish(w, ended);
            watched_.clear();
            inPlay_ = false;
        }
        return;
    }
    if (!inPlay_) {
        inPlay_ = true;
        playTime_ = 0;
        watched_.clear();
        for (const auto& s : stage->Ais)
            if (AiBehaviour* ai = s ? s->GetComponent<AiBehaviour>() : nullptr)
                watched_.push_back({ai, false, {}});
    }
    playTime_ += world_.deltaTime();
    for (Watched& w : watched_) {
        if (!w.ai) continue;
        const AiBehaviour& ai = *w.ai;
        // Being held ends the standstill; once released, the rival starts a new one from zero.
        if (Held(ai)) {
            Finish(w, false);
            continue;
        }
        engine::Vector3 p = ai.transform().position();
        // Measured from where the standstill began, not from the last frame, so a slow drift adds
        // up and ends it. A new one then begins at the new place in this same frame.
        if (w.standing && engine::Vector3::Distance(p, w.now.at) > kStandstillRadius) Finish(w, false);
        if (!w.standing) {
            Begin(w, ai, playTime_);
            continue;
        }
        RivalStandstill& s = w.now;
        // Read before the seconds are updated, so the agent's path is captured just once, on the
        // frame that crosses the threshold.
        const bool second = s.seconds < kStandstillReportSeconds;
        s.seconds = playTime_ - s.start;
        if (second && s.seconds >= kStandstillReportSeconds) {
            s.onNavMesh = ai.agent->isOnNavMesh();
            s.hasPath = ai.agent->hasPath();
            s.remaining = ai.agent->remainingDistance();
        }
        if (std::string state = Name(ai.State()); s.states.find(state) == std::string::npos)
            s.states += "," + state;
        // The money held now, which may differ from the amount Begin noted.
        const int money = ai.stats ? ai.stats->money : 0;
        ForEachShelf(*stage, [&](const engine::GameObject& spot, const ItemInfo& info) {
            if (info.price > money &&
                engine::Vector3::Distance(p, spot.transform().position()) < kAtShelfDistance)
                s.atDearShelf = true;
        });
    }
}

} // namespace game
