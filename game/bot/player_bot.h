#pragma once
// A bot that plays the player's part through the real input path: it drags a finger for the joystick,
// swipes the main screen to start a stage, and taps the buttons of the screens where they are drawn.
// Its play is a plausible player's: gather money, buy what it can afford, deliver before it is
// crushed, keep clear of heavier carriers. Its profile says how much it knows and how well it acts
// (game/bot/bot_profile.h).
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/vector.h"
#include "game/bot/bot_profile.h"
#include "game/bot/bot_sight.h"
#include "game/bot/storage_bot.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class World;
class TouchInput;
} // namespace engine

namespace game {

class CharacterStats;
class GameManager;
class Stage;
struct ItemInfo;

// One rival's stage.
struct BotRivalRecord {
    std::string kind;   // its UnitType
    int delivered = 0;  // its truck's score
    int deliveries = 0; // loads it brought to its truck
};

// What happened in one stage of a bot run.
struct BotStageRecord {
    int stage = 0;
    std::string profile; // how the bot played
    std::string winner;  // the winning character's object name
    bool playerWon = false;
    double seconds = 0; // of game time, from the start of play to the end
    int delivered = 0;  // the player's truck's score
    bool settled =
        false;        // the next screen is up, with the balance the result left (false: the run ended first)
    int diamonds = 0; // the balance once the result is settled
    int goal = 0;     // the stage's goal score
    int deliveries = 0;             // loads the player brought to its truck
    std::vector<std::string> skins; // the skins owned once the result is settled
    std::vector<BotRivalRecord> rivals;
};

class PlayerBot {
public:
    explicit PlayerBot(engine::World& world, BotProfile profile = *FindBotProfile(""));
    const BotProfile& profile() const { return profile_; }
    // What it knows of the stage in play (the new person's eyes; the strong profile keeps none).
    const BotSight& sight() const { return sight_; }
    // One frame of the bot: it reads the game and sends this frame's finger events.
    void Step();
    int stagesEnded() const { return stagesEnded_; }
    const std::vector<BotStageRecord>& records() const { return records_; }
    int stagesWon() const { return stagesWon_; }
    // Called once a stage's record is complete (its diamonds settled), in the order the stages end; the
    // record of a stage the run stops in before its result is settled never gets here.
    void SetOnRecordSettled(std::function<void(const BotStageRecord&)> fn) {
        onRecordSettled_ = std::move(fn);
    }

private:
    void Play(CharacterStats& me);
    // Where to go this frame, for each profile.
    engine::GameObject* ChooseStrong(const Stage& stage, const CharacterStats& me);
    engine::GameObject* ChooseAsPerson(const Stage& stage, const CharacterStats& me);
    engine::GameObject* Explore(engine::Vector3 pos);
    // Walks toward the goal along the navigation mesh, away from the heavier carriers it knows of.
    void WalkTo(engine::GameObject* goal, const Stage& stage, const CharacterStats& me);
    // Counts the loads brought to each truck of the stage (the player's first, then the rivals').
    void CountDeliveries(const Stage& stage, const CharacterStats& me);
    BotStageRecord StageRecord(const GameManager& gm, const CharacterStats* me) const;
    void SwipeToPlay();
    void TapAButton();
    void Joystick(engine::Vector2 direction); // zero: lift the finger
    void Lift();
    engine::TouchInput* touch() const;
    double now() const;

    engine::World& world_;
    StorageBot storageBot_{world_}; // the skin storages' visits
    BotProfile profile_;
    engine::Random random_; // its own, so that its dice leave the game's sequence alone
    BotSight sight_;
    double nextPlan_ = 0;  // game time of its next choice
    float steerError_ = 0; // degrees, drifting
    int saveUp_ = 0;       // money to gather before this trip's shopping
    bool carrying_ = false;
    std::vector<int> truckScores_; // last seen, per truck of the stage (the player's first)
    std::vector<int> deliveries_;
    long long nextFinger_ = 100;
    long long stickFinger_ = -1;
    int swipeFrame_ = -1;
    long long swipeFinger_ = -1;
    long long tapFinger_ = -1;
    engine::Vector2 tapAt_;
    int wait_ = 0;
    bool inEnd_ = false;
    bool inPlay_ = false;
    double playStart_ = 0;
    engine::Ref<engine::GameObject> goal_; // where it is walking, and since when
    double goalSince_ = 0;
    engine::Ref<engine::GameObject> skip_; // a spot it gave up on, until skipUntil_
    double skipUntil_ = 0;
    engine::Ref<engine::GameObject> pathGoal_; // the path's goal, its corners still ahead, when found
    std::vector<engine::Vector3> path_;
    long long pathFrame_ = 0;
    std::vector<const ItemInfo*> held_; // what each shelf holds, as ChooseStrong last looked
    std::vector<BotStageRecord> records_;
    int stagesEnded_ = 0;
    int stagesWon_ = 0;
    std::function<void(const BotStageRecord&)> onRecordSettled_;
};

} // namespace game
