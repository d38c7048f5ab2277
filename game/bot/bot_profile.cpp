#include "game/bot/bot_profile.h"

#include <array>

namespace game {

namespace {
BotProfile Strong() {
    BotProfile p;
    p.name = "strong";
    return p;
}

BotProfile NewPerson() {
    BotProfile p;
    p.name = "new-person";
    p.seesOnlyScreen = true;
    p.reactionSeconds = 0.25;
    p.replanSeconds = 0.3;
    p.replanJitterSeconds = 0.1;
    p.steerErrorDegrees = 12;
    p.steerErrorSeconds = 0.6f;
    // Shops with what is in the pocket after a few bills, and goes home with a few boxes.
    p.saveUpMin = 20;
    p.saveUpMax = 40;
    p.deliverAtStack = 4;
    p.threatDistance = 3.5f;
    p.dodgeRadius = 3;
    p.giveUpSeconds = 10;
    return p;
}

std::array<BotProfile, 2> Profiles() {
    return {Strong(), NewPerson()};
}
} // namespace

std::optional<BotProfile> FindBotProfile(std::string_view name) {
    if (name.empty()) return Strong();
    for (const BotProfile& p : Profiles())
        if (p.name == name) return p;
    return std::nullopt;
}

std::string BotProfileNames() {
    std::string s;
    for (const BotProfile& p : Profiles())
        s += (s.empty() ? "" : ", ") + p.name;
    return s;
}

} // namespace game
