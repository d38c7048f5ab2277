#pragma once
// The race at a glance, at the top of the in-play screen: the stage's goal, the player's delivered
// score with what it carries shown apart, and each rival truck's delivered score, every truck in its
// own colour. A delivery counts up on its chip with a short pop.
#include "engine/core/field_traits.h"

namespace engine {
class Image;
class RectTransform;
class Text;
} // namespace engine

namespace game {

class CharacterStats;
class Indicator_Player;
class LiftLoadTruck;
class TruckScript;

// One truck's delivered score: a swatch in the truck's colour, the number and a fill of delivered / goal.
class ScoreChip : public engine::Component {
public:
    engine::Ref<engine::Image> swatch;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Image> fill;             // optional
    engine::Ref<engine::RectTransform> popTrans; // scaled up briefly when the score grows; optional
    float countUpTime = 0.6f;                    // seconds from the old score to the new one
    float popTime = 0.35f;                       // seconds of the pop
    float popScale = 1.3f;                       // size at the start of the pop

    engine::Ref<TruckScript> truck; // set by the board

    // Follows this truck from its current score (no count-up for what is already there).
    void Follow(TruckScript* t);
    // The load bed of the truck followed (null when it has none).
    LiftLoadTruck* bed() const { return bed_.get(); }
    // One frame: count toward the truck's score, pop, tint.
    void Tick(float dt, int goal);
    int shown() const { return shown_; }

    static void Reflect(engine::TypeBuilder<ScoreChip>& t);

private:
    engine::Ref<LiftLoadTruck> bed_;
    int shown_ = 0;
    int from_ = 0;        // where the running count-up started
    int target_ = 0;      // where it goes
    float clock_ = 0;     // seconds into the count-up
    float popClock_ = -1; // seconds into the pop; negative: none running
};

class ScoreBoard : public engine::Component {
public:
    engine::Ref<CharacterStats> player;
    engine::Ref<engine::GameObject> root;  // the board's panels, shown from the stage's start to its end
    engine::Ref<engine::Text> goalText;    // "GOAL 130"
    engine::Ref<ScoreChip> playerChip;     // the player's truck
    engine::Ref<engine::Text> carriedText; // "+20": the score in the player's hands, not yet delivered
    engine::Ref<engine::GameObject> carriedGroup; // shown while the player carries a score
    engine::Ref<Indicator_Player>
        playerBar; // its fill (carried and delivered) is tinted a light player colour
    std::vector<engine::Ref<ScoreChip>> rivalChips; // in the order of the stage's rivals
    // How much of the player's colour the carried part of the bar keeps (the rest is white).
    float carriedTint = 0.45f;
    // Labels over the trucks themselves, in the same order as `trucks()`: shown while their truck is in
    // view; what a truck got while out of view counts up on its label when it comes back.
    std::vector<engine::Ref<ScoreChip>> truckLabels;
    float labelHeight = 2.4f; // world units above a truck's load bed where its label sits

    void Update() override;

    // The trucks followed: the player's first, then the rivals' (empty until the stage is dealt out).
    std::vector<TruckScript*> trucks() const;

    static void Reflect(engine::TypeBuilder<ScoreBoard>& t);

private:
    bool Bind(); // true once every chip follows its truck
    void PlaceLabels(float dt, int goal, bool show);
    void FollowedTrucks(std::vector<TruckScript*>& out) const;
    std::vector<TruckScript*> followed_; // kept from frame to frame: the labels allocate nothing
    int goal_ = -1;
};

// The colour a truck shows in the interface: its body colour, fully opaque.
engine::Color TruckColor(const TruckScript& truck);

} // namespace game
