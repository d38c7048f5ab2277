/*
 * Ties the input, drawing and sound parts to one world and releases them in reverse order.
 */
#include "engine/platform/shell_facilities.h"

#include "engine/core/world.h"

namespace engine {

void ShellFacilities::Attach(World& world) {
    world_ = &world;
    world.SetService<Screen>(&screen);
    touch.Attach(world);
    keyPad.Attach(world);
    render.Attach(world);
    ui.Attach(world);
    focus.Attach(world);
    audio.Attach(world);
    vibration.Attach(world);
}

void ShellFacilities::Detach() {
    vibration.Detach();
    audio.Detach();
    focus.Detach();
    ui.Detach();
    render.Detach();
    keyPad.Detach();
    touch.Detach();
    // The screen is withdrawn only while it is still ours, so a service set later by someone else
    // stays.
    if (world_ && world_->service<Screen>() == &screen) world_->SetService<Screen>(nullptr);
    world_ = nullptr;
}

} // namespace engine
