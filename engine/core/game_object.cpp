/*
 * Creates scene objects, passes changes of their active flag to the world, and takes ownership of
 * new components before the world registers and wakes them.
 */
#include "engine/core/game_object.h"

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name_)
    : name(std::move(name_)), world_(&world), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->RefreshActive(this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Must come before the world sees the component, whose world() and transform() go through go_.
    raw->go_ = this;
    components_.push_back(std::move(c));
    if (!isTemplate_) world_->RegisterComponent(raw);
    if (activeInHierarchy_) world_->AwakeAndEnable(raw);
    return raw;
}

} // namespace engine
