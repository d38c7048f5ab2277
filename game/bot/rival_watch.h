#pragma once
// Watches the rivals of the stage in play, frame by frame, for standing still: a rival that keeps within
// a small circle for a while although nothing holds it there (it is not stunned, not waiting at its own
// truck's docking spot to unload, and the stage is in play). Its brief pauses in Idle count: a rival
// that pauses and chooses again on the same spot, over and over, stands still to a player's eye.
// Each such stand is told with where the rival was, what it was doing and what it could have bought.
#include "engine/core/object.h"
#include "engine/core/vector.h"

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace game {

class AiBehaviour;

struct RivalStandstill {
    int stage = 0;           // the stage played
    std::string rival;       // the rival's object name
    std::string kind;        // its UnitType
    std::string states;      // the AIStates it went through while standing, in order of first sight
    double start = 0;        // seconds of play when it stopped moving
    double seconds = 0;      // how long it stood
    engine::Vector3 at;      // where
    int money = 0;           // money in hand when it stopped
    int itemStack = 0;       // stack count when it stopped
    float toDestination = 0; // units from its agent's destination when it stopped
    // Units to the nearest shelf holding an item it could pay for, when it stopped (-1: none).
    float nearestAffordable = -1;
    // It stood on a shelf whose item costs more than its money.
    bool atDearShelf = false;
    bool untilTheEnd = false; // still standing when play ended
    // Its agent when it had stood for a second: on the mesh, with a path, and how far that path goes.
    bool onNavMesh = false, hasPath = false;
    float remaining = 0;
};

// Circle a rival must stay inside to count as standing still, in world units.
inline constexpr float kStandstillRadius = 0.25f;
// Stands shorter than this are not told, in seconds.
inline constexpr double kStandstillReportSeconds = 1.0;
// A shelf this close to a standing rival is the one it stands at, in world units.
inline constexpr float kAtShelfDistance = 1.5f;

class RivalWatch {
public:
    explicit RivalWatch(engine::World& world) : world_(world) {}
    // Once per frame, after the frame has run.
    void Step();
    // The stands of the stages watched so far, in the order they ended.
    const std::vector<RivalStandstill>& standstills() const { return done_; }
    // The longest stand told, in seconds (0 when none).
    double longestSeconds() const;

private:
    struct Watched {
        engine::Ref<AiBehaviour> ai;
        bool standing = false;
        RivalStandstill now;
    };
    void Finish(Watched& w, bool untilTheEnd);
    void Begin(Watched& w, const AiBehaviour& ai, double playTime);

    engine::World& world_;
    std::vector<Watched> watched_;
    double playTime_ = 0; // seconds of play in the stage watched
    bool inPlay_ = false;
    std::vector<RivalStandstill> done_;
};

} // namespace game
