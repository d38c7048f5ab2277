/*
 * Lets character code hold its animator as a plain engine::Component: the calls that take one cast
 * it back to engine::Animator and do nothing, or answer false, when that fails.
 */
#include "game/characters/anim_params.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"

namespace game {

namespace {
engine::Animator* AsAnimator(engine::Component* a) {
    // dynamic_cast gives null for a null pointer as well as for another component type, so callers
    // need no check of their own.
    return dynamic_cast<engine::Animator*>(a);
}
} // namespace

void AnimTrigger(engine::Component* a, const char* name) {
    if (auto* an = AsAnimator(a)) an->SetTrigger(name);
}

void AnimFloat(engine::Component* a, const char* name, float value) {
    if (auto* an = AsAnimator(a)) an->SetFloat(name, value);
}

void AnimInt(engine::Component* a, const char* name, int value) {
    if (auto* an = AsAnimator(a)) an->SetInteger(name, value);
}

bool AnimInState(const engine::Component* a, const char* name) {
    auto* an = dynamic_cast<const engine::Animator*>(a);
    return an && an->IsInState(name);
}

engine::Component* FindAnimator(engine::GameObject& o) {
    return o.GetComponentInChildren<engine::Animator>(true);
}

} // namespace game
