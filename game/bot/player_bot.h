#pragma once
// A bot that plays the player's part through the real input path: it drags a finger for the joystick,
// swipes the main screen to start a stage, and taps the buttons of the screens where they are drawn.
// Its play is a plausible player's: gather money, buy what it can afford, deliver before it is
// crushed, keep clear of heavier carriers.
#include "engine/core/vector.h"

namespace engine {
class World;
class TouchInput;
} // namespace engine

namespace game {

class CharacterStats;

class PlayerBot {
public:
    explicit PlayerBot(engine::World& world);
    // One frame of the bot: it reads the game and sends this frame's finger events.
    void Step();
    int stagesEnded() const { return stagesEnded_; }
    int stagesWon() const { return stagesWon_; }

private:
    void Play(CharacterStats& me);
    void SwipeToPlay();
    void TapAButton();
    void Joystick(engine::Vector2 direction); // zero: lift the finger
    void Lift();
    engine::TouchInput* touch() const;
    double now() const;

    engine::World& world_;
    long long nextFinger_ = 100;
    long long stickFinger_ = -1;
    int swipeFrame_ = -1;
    long long swipeFinger_ = -1;
    long long tapFinger_ = -1;
    engine::Vector2 tapAt_;
    int wait_ = 0;
    bool inEnd_ = false;
    int stagesEnded_ = 0;
    int stagesWon_ = 0;
};

} // namespace game
