#pragma once
// The animation parameters the characters drive, through one small door to the animation facility.
namespace engine {
class Component;
class GameObject;
} // namespace engine

namespace game {

void AnimTrigger(engine::Component* a, const char* name);
void AnimFloat(engine::Component* a, const char* name, float value);
void AnimInt(engine::Component* a, const char* name, int value);
// a is the character's animation state machine (or null). Whether the first layer's current state has
// this name:
bool AnimInState(const engine::Component* a, const char* name);
// The animation state machine on the object or below it (inactive parts included).
engine::Component* FindAnimator(engine::GameObject& o);

} // namespace game
