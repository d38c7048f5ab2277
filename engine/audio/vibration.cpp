/*
 * Keeps the connected game controllers open and sends each rumble to all of them. Every handle in
 * the list stands for one SDL open, given back on removal or in the destructor.
 */
#include "engine/audio/vibration.h"

#include "engine/core/world.h"

#include <SDL.h>
#include <algorithm>

namespace engine {

Vibration::~Vibration() {
    Detach();
    for (SDL_GameController* c : controllers_)
        SDL_GameControllerClose(c);
}

void Vibration::Attach(World& world) {
    Detach();
    world_ = &world;
    world.SetService<Vibration>(this);
}

void Vibration::Detach() {
    if (!world_) return;
    // Clears the service only while it is still this one, so that a later replacement stays in
    // place.
    if (world_->service<Vibration>() == this) world_->SetService<Vibration>(nullptr);
    world_ = nullptr;
}

void Vibration::ControllerAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    if (std::find(controllers_.begin(), controllers_.end(), c) != controllers_.end()) {
        SDL_GameControllerClose(c); // SDL counts opens: give back the extra one
        return;
    }
    controllers_.push_back(c);
    if (world_)
        world_->log().Info(
            Cat("controller connected: ", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
}

void Vibration::ControllerRemoved(int instanceId) {
    std::erase_if(controllers_, [instanceId](SDL_GameController* c) {
        // Removal is reported by instance id, not by the device index used for adding, so each
        // handle is asked for its own.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != instanceId) return false;
        SDL_GameControllerClose(c);
        return true;
    });
}

bool Vibrate(World& world, int ms) {
    Vibration* v = world.service<Vibration>();
    return v && v->Vibrate(ms);
}

bool Vibration::Vibrate(int ms) {
    bool any = false;
    // Lengths are held to 1..2000 ms, so 5000 becomes 2000; one controller accepting is enough for
    // success.
    for (SDL_GameController* c : controllers_)
        if (SDL_GameControllerRumble(c, 0xA000, 0xC000, static_cast<Uint32>(std::clamp(ms, 1, 2000))) == 0)
            any = true;
    if (any) rumbles_++;
    return any;
}

} // namespace engine
