/*
 * Switches a component on and off, keeping its listing in the world in step, and passes its frame
 * routines to the world's scheduler.
 */
#include "engine/core/component.h"

#include "engine/core/world.h"

namespace engine {

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (!go_ || !go_->activeInHierarchy() || !awoken_ || destroying_) return;
    // enabledCalled_ changes before the callback runs, so a nested SetEnabled sees the current
    // state and OnEnable and OnDisable stay paired.
    if (e && !enabledCalled_) {
        enabledCalled_ = true;
        world().Enlist(this);
        OnEnable();
    } else if (!e && enabledCalled_) {
        enabledCalled_ = false;
        world().Delist(this);
        OnDisable();
    }
}

RoutineHandle Component::StartCoroutine(Routine r) {
    if (!go_->activeInHierarchy() || destroying_) {
        world().log().Warning(
            Cat("Coroutine couldn't be started because the game object '", go_->name, "' is inactive!"));
        return {};
    }
    return world().routines().Start(this, std::move(r));
}

void Component::StopAllCoroutines() {
    world().routines().StopAll(this);
}

} // namespace engine
