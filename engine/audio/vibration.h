#pragma once
// Device vibration: a short rumble on a connected game controller that can rumble; where there is none,
// nothing happens (the caller's own log line is all the trace).
#include <vector>

struct _SDL_GameController;

namespace engine {

class World;

class Vibration {
public:
    Vibration() = default;
    ~Vibration();
    Vibration(const Vibration&) = delete;
    Vibration& operator=(const Vibration&) = delete;

    // Publishes this as the world's vibration service; the world must outlive it.
    void Attach(World& world);
    void Detach();

    // The window shell reports controllers as SDL finds and loses them.
    void ControllerAdded(int deviceIndex);
    void ControllerRemoved(int instanceId);
    int controllerCount() const { return static_cast<int>(controllers_.size()); }

    // One rumble; false when no controller took it.
    bool Vibrate(int milliseconds = 250);
    int rumbles() const { return rumbles_; }

private:
    std::vector<_SDL_GameController*> controllers_;
    World* world_ = nullptr;
    int rumbles_ = 0;
};

// Vibrates through the world's vibration service; false without one or without a controller.
bool Vibrate(World& world, int milliseconds = 250);

} // namespace engine
