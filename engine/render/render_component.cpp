/*
 * Puts a component on the render world's lists when it is enabled and takes it off when it is
 * disabled or destroyed.
 */
#include "engine/render/render_component.h"

#include "engine/core/world.h"
#include "engine/render/render_world.h"

namespace engine {

RenderComponent::~RenderComponent() {
    if (tracker_) tracker_->Untrack(this);
}

void RenderComponent::OnEnable() {
    if (tracker_) return;
    if (RenderWorld* rw = world().service<RenderWorld>()) rw->Track(this);
}

void RenderComponent::OnDisable() {
    if (tracker_) tracker_->Untrack(this);
}

} // namespace engine
