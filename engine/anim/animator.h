#pragma once
// The Animator plays an animation controller (controller.h) on the object it sits on: every frame it
// advances the current state's clip by the frame time, fires the clip's events, follows the first
// transition whose conditions hold (cross-fading the two states' poses over the transition's duration)
// and sets the local position, rotation and scale of the parts below it that the clips move.
//
// In a scene file: {"type": "Animator", "controller": {"asset": "anim/character"}, "speed": 1,
// "enabled": true}.
//
// The current state changes as soon as a transition starts (IsInTransition() tells while the fade
// runs). Only the current state fires events: a state that is faded out or interrupted fires no more.
// An event calls the operation it names (one bound with TypeBuilder::Method) on the components of the
// nearest object, this one first and then its parents upwards, that has a component offering it.
// Assigning another controller starts its default state; parameters that the new controller also has
// (same name and type) keep their values, and parts that only the old one moved go back to rest.
#include "engine/anim/controller.h"
#include "engine/core/component.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct AnimatorPlayback;
struct ParameterValue;

class Animator final : public Component {
public:
    const AnimatorController* controller = nullptr;
    float speed = 1; // playback speed of every state

    Animator();
    ~Animator() override;

    // Parameters by name. A name the controller lacks, or of another type, is ignored with a warning
    // (once per name).
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    // A trigger stays set until a transition that tests it fires, or until it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const; // Bool parameters and pending triggers

    // The state that plays (on the one layer): "" without a playable controller.
    const std::string& GetCurrentStateName() const;
    bool IsInState(std::string_view name) const;
    // Time in the current state as a fraction of its clip; the whole part counts the loops played.
    float normalizedTime() const;
    bool IsInTransition() const;
    // Jumps to a state (no cross-fade) at a fraction of its clip.
    void Play(std::string_view stateName, float normalizedTime = 0);
    // Fades into a state over the given seconds, as a transition would.
    void CrossFade(std::string_view stateName, float duration);

    const AnimatorController* runtimeAnimatorController() const { return controller; }
    void SetRuntimeAnimatorController(const AnimatorController* c);

    // Advances by dt seconds of game time (Update does so with the world's frame time).
    void Advance(float dt);

    void Awake() override;
    void Update() override;

    static void Reflect(TypeBuilder<Animator>& t);

private:
    bool Bind() const;
    void Rebind() const;
    void BindTargets();
    void RestoreRest() const;
    void StartTransition(int to, float duration);
    bool EvaluateTransitions(double prevTime);
    bool FireEvents(double prevTime, bool fresh);
    void SendEvent(const ClipEvent& e);
    void SamplePose();
    void ApplyPose();
    void Warn(const std::string& key, const std::string& text) const;
    std::string Describe() const;
    ParameterValue* Parameter(std::string_view name, ParameterType type) const;

    std::unique_ptr<AnimatorPlayback> play_;
};

} // namespace engine
