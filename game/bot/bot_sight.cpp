/*
 * Gives a bot knowledge of the stage that can lag behind the truth. Look records what is visible
 * now as a timed glance and queues it; Recall later applies the queued glances up to a given time
 * through Learn. What the bot knows therefore changes only in Recall, apart from the fresh lists a
 * new stage brings.
 */
#include "game/bot/bot_sight.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/characters/character_stats.h"
#include "game/flow/stage.h"
#include "game/world/item_script.h"
#include "game/world/spawn_object.h"
#include "game/world/truck_script.h"

namespace game {

namespace {
// The part of the screen a player reads things in: the edges and the counters along the top hide what
// lies under them (viewport units).
constexpr float kScreenMargin = 0.02f;
// Lower than the 0.98 that the side margin would give, so a thing at height 0.95 counts as hidden.
constexpr float kScreenTop = 0.9f;
// Things are looked at this high above their spot (world units): a bundle or a box, not the floor.
constexpr float kLookHeight = 0.5f;

// Null stands for an empty spot, whether the spawner, its object or the item script is absent.
const ItemInfo* ItemOn(const engine::GameObject& spot) {
    auto* so = spot.GetComponent<SpawnObject>();
    if (!so || !so->myObject) return nullptr;
    auto* item = so->myObject->GetComponentInChildren<ItemScript>();
    return item ? item->info : nullptr;
}
} // namespace

// The depth test drops points behind the camera, which could otherwise project into the screen's
// range. Without a main camera nothing counts as seen.
bool BotSight::OnScreen(const engine::World& world, engine::Vector3 p) {
    const engine::Camera* cam = engine::MainCamera(world);
    if (!cam) return false;
    const engine::Vector3 v = cam->WorldToViewportPoint(p + engine::Vector3{0, kLookHeight, 0});
    return v.z > cam->nearClipPlane && v.z < cam->farClipPlane && v.x >= kScreenMargin &&
           v.x <= 1 - kScreenMargin && v.y >= kScreenMargin && v.y <= kScreenTop;
}

void BotSight::Reset() {
    stage_ = nullptr;
    spots_.clear();
    rivals_.clear();
    self_ = {};
    pending_.clear();
}

void BotSight::Look(engine::World& world, const Stage& stage, const CharacterStats& me, double now,
                    bool onlyScreen) {
    // A new stage, told by its address, rebuilds the lists. Glances refer to spots and rivals by
    // index, so Reset must also drop the queued ones, which would otherwise land on the wrong
    // entries.
    if (stage_ != &stage) {
        Reset();
        stage_ = &stage;
        auto add = [this](const std::vector<engine::Ref<engine::GameObject>>& list, SpotKind kind) {
            for (const auto& s : list)
                if (s) spots_.push_back({s, kind, s->transform().position()});
        };
        add(stage.moneys, SpotKind::Money);
        add(stage.HighItems, SpotKind::High);
        add(stage.MidItems, SpotKind::Mid);
        add(stage.LowItems, SpotKind::Low);
        for (const auto& ai : stage.Ais)
            rivals_.push_back({ai});
    }
    Glance g;
    g.at = now;
    for (size_t i = 0; i < spots_.size(); ++i) {
        const Spot& known = spots_[i];
        // A spot skipped here is left out of the glance, so the bot keeps what it last knew about
        // it.
        if (!known.spot || (onlyScreen && !OnScreen(world, known.position))) continue;
        Spot seen = known;
        seen.seenAt = now;
        // Money has no item record to look up; a spawned object on the spot is enough.
        if (known.kind == SpotKind::Money) {
            auto* so = known.spot->GetComponent<SpawnObject>();
            seen.holds = so && so->myObject;
            seen.item = nullptr;
        } else {
            seen.item = ItemOn(*known.spot);
            seen.holds = seen.item != nullptr;
        }
        g.spots.emplace_back(i, seen);
    }
    for (size_t i = 0; i < rivals_.size(); ++i) {
        const CharacterStats* ai = rivals_[i].who.get();
        if (!ai) continue;
        const engine::Vector3 p = ai->transform().position();
        if (onlyScreen && !OnScreen(world, p)) continue;
        g.rivals.emplace_back(i, Rival{rivals_[i].who, p, ai->itemStack, now});
    }
    // The bot's own state joins the glance even when nothing is in view, so it arrives with the
    // same delay as the rest.
    g.self = {me.money, me.itemStack, me.score, me.truck ? me.truck->currentScore : 0};
    pending_.push_back(std::move(g));
}

// The queue is in time order, so the loop stops at the first later glance; this needs Look to be
// called with times that never go back. With glances at 1.0, 1.1 and 1.2, Recall(1.1) learns the
// first two and keeps the third.
void BotSight::Recall(double until) {
    while (!pending_.empty() && pending_.front().at <= until) {
        Learn(pending_.front());
        pending_.pop_front();
    }
}

// Overwrites just the entries the glance holds, so later glances win and unseen things stay
// remembered.
void BotSight::Learn(const Glance& g) {
    for (const auto& [i, s] : g.spots)
        if (i < spots_.size()) spots_[i] = s;
    for (const auto& [i, r] : g.rivals)
        if (i < rivals_.size()) rivals_[i] = r;
    self_ = g.self;
}

} // namespace game
