#pragma once
// What a player knows of the town while it plays: the spots (money, shelves) and rivals it has seen, each
// as it looked the last time. A look is taken every frame; it reaches the knowledge only once the
// reaction time has passed, so the bot acts on what it saw a moment ago. With "only the screen" a spot
// or rival counts as seen when the main camera shows it; otherwise everything is seen all the time.
#include "engine/core/game_object.h"
#include "engine/core/vector.h"

#include <deque>
#include <vector>

namespace engine {
class World;
}

namespace game {

class CharacterStats;
class Stage;
struct ItemInfo;

enum class SpotKind { Money, Low, Mid, High };

class BotSight {
public:
    struct Spot {
        engine::Ref<engine::GameObject> spot;
        SpotKind kind = SpotKind::Money;
        engine::Vector3 position;
        bool holds = false;             // money or an item lay there
        const ItemInfo* item = nullptr; // the item on a shelf
        double seenAt = -1;             // game time of the look (-1: never seen)
    };
    struct Rival {
        engine::Ref<CharacterStats> who;
        engine::Vector3 position;
        int itemStack = 0;
        double seenAt = -1;
    };
    // The player's own figures as the counters showed them.
    struct Self {
        int money = 0;
        int itemStack = 0;
        int score = 0;      // carried
        int truckScore = 0; // delivered
    };

    // Forgets everything (a new stage).
    void Reset();
    // Takes this frame's look at the stage. onlyScreen: what the main camera shows, else everything.
    void Look(engine::World& world, const Stage& stage, const CharacterStats& me, double now,
              bool onlyScreen);
    // Lets the looks taken up to `until` reach the knowledge.
    void Recall(double until);

    // Every spot of the stage, as last known (seenAt -1 for the ones never seen).
    const std::vector<Spot>& spots() const { return spots_; }
    const std::vector<Rival>& rivals() const { return rivals_; }
    const Self& self() const { return self_; }

    // Whether a world point is on the main camera's screen (false with no camera).
    static bool OnScreen(const engine::World& world, engine::Vector3 p);

private:
    struct Glance {
        double at = 0;
        std::vector<std::pair<size_t, Spot>> spots; // index into spots_, what it showed
        std::vector<std::pair<size_t, Rival>> rivals;
        Self self;
    };
    void Learn(const Glance& g);

    const Stage* stage_ = nullptr;
    std::vector<Spot> spots_;
    std::vector<Rival> rivals_;
    Self self_;
    std::deque<Glance> pending_;
};

} // namespace game
