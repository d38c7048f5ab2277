#pragma once
// Animation controllers: the state machine that an Animator plays, a shared read-only record
// (content/assets/NAME.json):
//
//   {"record": "AnimatorController",
//    "parameters": [{"name": "Speed", "type": "Float", "default": 0}, {"name": "Push", "type": "Trigger"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "clip": "idle"}, {"name": "Run", "clip": {"asset": "anim/run"},
//    "speed": 1.2}], "transitions": [{"from": "Idle", "to": "Run", "duration": 0.15,
//                     "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}]},
//                    {"from": "*", "to": "Push", "conditions": [{"parameter": "Push"}]},
//                    {"from": "Push", "to": "Idle", "hasExitTime": true, "exitTime": 1}],
//    "clips": [CLIP, ...]}
//
// Parameter types: Float, Int, Bool, Trigger. A state's clip is the name of one of the "clips" (see
// clip.h), an {"asset": "..."} AnimationClip record, or a clip written out in place; a state without a
// clip holds the rest pose for one second. "loop" on a state overrides its clip's own.
// Conditions: Float Greater/Less; Int Equals/NotEquals/Greater/Less; Bool If/IfNot; Trigger If (the
// default mode). All conditions of a transition must hold. A transition with "hasExitTime" waits until
// its source state has played to "exitTime" (a fraction of the clip: 1 is the end; on a looping state a
// value below 1 is met once in every loop). "duration" is the cross-fade in seconds. "from": "*" is a
// transition from any state; those come first and do not lead back into the state that plays unless
// "canTransitionToSelf" says so. The triggers a transition tests are cleared when it fires.
//
// Controllers are checked on first use: a broken one (an unknown state or parameter, a condition that
// does not suit its parameter, a broken clip) is refused with a log line that says what is wrong.
#include "engine/anim/clip.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Log;
struct ControllerGraph;

enum class ParameterType { Float, Int, Bool, Trigger };
inline constexpr EnumEntry<ParameterType> kParameterTypeNames[] = {{"Float", ParameterType::Float},
                                                                   {"Int", ParameterType::Int},
                                                                   {"Bool", ParameterType::Bool},
                                                                   {"Trigger", ParameterType::Trigger}};
constexpr std::span<const EnumEntry<ParameterType>> EnumEntries(ParameterType) {
    return kParameterTypeNames;
}

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEquals };
inline constexpr EnumEntry<ConditionMode> kConditionModeNames[] = {
    {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},
    {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},
    {"Equals", ConditionMode::Equals},   {"NotEquals", ConditionMode::NotEquals}};
constexpr std::span<const EnumEntry<ConditionMode>> EnumEntries(ConditionMode) {
    return kConditionModeNames;
}

// A parameter's starting value: a number, or true/false for a Bool.
struct ParameterDefault {
    float value = 0;
};

struct ParameterDef {
    std::string name;
    ParameterType type = ParameterType::Float;
    ParameterDefault defaultValue;
    static void Reflect(TypeBuilder<ParameterDef>& t);
};

// Which clip a state plays: one of the controller's own clips by name, a shared clip record, or one
// written out in place.
struct ClipRef {
    std::string name;
    const AnimationClip* asset = nullptr;
    std::shared_ptr<const ClipData> inlineClip;
};

// Unset: the clip's own looping.
struct LoopOverride {
    bool set = false;
    bool loop = false;
};

struct StateDef {
    std::string name;
    ClipRef clip;
    float speed = 1;
    LoopOverride loop;
    static void Reflect(TypeBuilder<StateDef>& t);
};

struct ConditionDef {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
    static void Reflect(TypeBuilder<ConditionDef>& t);
};

inline constexpr const char* kAnyState = "*";

struct TransitionDef {
    std::string from; // a state name, or kAnyState
    std::string to;
    std::vector<ConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0.1f; // seconds
    bool canTransitionToSelf = false;
    static void Reflect(TypeBuilder<TransitionDef>& t);
};

class AnimatorController final : public Asset {
public:
    std::vector<ParameterDef> parameters;
    std::vector<StateDef> states;
    std::string defaultState; // the first state when empty
    std::vector<TransitionDef> transitions;
    std::vector<ClipData> clips;

    AnimatorController();
    ~AnimatorController() override;

    // The checked state machine, built on first use; null when the controller is broken (the first
    // call that finds it broken says why in the log given). Later changes to the fields are not seen.
    const ControllerGraph* graph(Log* log = nullptr) const;
    // Why the controller cannot be played, or "" when it can.
    std::string Check() const;

    static void Reflect(TypeBuilder<AnimatorController>& t);

private:
    mutable std::unique_ptr<ControllerGraph> graph_;
    mutable bool built_ = false;
    mutable bool reported_ = false;
    mutable std::string error_;
};

template <>
struct FieldTraits<ParameterDefault> {
    static bool Read(const Json& v, ParameterDefault& out, ReadContext& ctx, std::string& err);
    static void Copy(const ParameterDefault& src, ParameterDefault& dst, const CopyMap&) { dst = src; }
};

template <>
struct FieldTraits<LoopOverride> {
    static bool Read(const Json& v, LoopOverride& out, ReadContext& ctx, std::string& err);
    static void Copy(const LoopOverride& src, LoopOverride& dst, const CopyMap&) { dst = src; }
};

template <>
struct FieldTraits<ClipRef> {
    static bool Read(const Json& v, ClipRef& out, ReadContext& ctx, std::string& err);
    static void Copy(const ClipRef& src, ClipRef& dst, const CopyMap&) { dst = src; }
};

} // namespace engine
