#pragma once
// How the bot plays the player's part. "strong" knows the whole town at every moment and acts on it at
// once: the measure of what the game allows. "new-person" plays as somebody who has never seen the game:
// it knows only what the camera has shown it, acts a quarter second after it sees a thing, aims the
// joystick roughly, makes up its mind a few times a second and does not wait for a perfect load.
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct BotProfile {
    std::string name;
    // Knows only the spots and rivals the camera shows (and remembers what it saw); false: knows all.
    bool seesOnlyScreen = false;
    // Seconds from seeing a thing to acting on it.
    double reactionSeconds = 0;
    // Seconds between two choices of where to go (0: every frame), give or take replanJitterSeconds.
    double replanSeconds = 0;
    double replanJitterSeconds = 0;
    // Spread of its aim, degrees (standard deviation), and how long one error lasts, seconds.
    float steerErrorDegrees = 0;
    float steerErrorSeconds = 0.5f;
    // Money it gathers before it goes shopping: drawn in [saveUpMin, saveUpMax] for each trip (the strong
    // profile saves up to what still wins, within these bounds).
    int saveUpMin = 10;
    int saveUpMax = 60;
    // Stack weight (low 1, mid 2, high 3) at which it takes the load home.
    int deliverAtStack = 6;
    // A heavier carrier this close (world units) sends its load home, and it steers away within dodgeRadius.
    float threatDistance = 6;
    float dodgeRadius = 5;
    // Seconds after which it gives up walking to one spot (and leaves it alone as long).
    double giveUpSeconds = 15;
};

// The profile of that name, or none. An empty name gives the default (strong).
std::optional<BotProfile> FindBotProfile(std::string_view name);
// The names, for messages: "strong, new-person".
std::string BotProfileNames();

} // namespace game
