// The Animator's parameters and state machine.
#include "engine/anim/animator.h"

#include "engine/anim/animator_playback.h"
#include "engine/core/field_traits.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const char* TypeName(ParameterType t) {
    for (auto& e : kParameterTypeNames)
        if (e.value == t) return e.name;
    return "?";
}

// Bool and Trigger values live in v.i, so If and IfNot look there and ignore the threshold. An Int
// is compared with the rounded threshold: Greater with 2.5 tests against 3, so 3 fails and 4
// passes.
bool Holds(const GraphCondition& c, const ParameterValue& v) {
    switch (c.mode) {
    case ConditionMode::If:
        return v.i != 0;
    case ConditionMode::IfNot:
        return v.i == 0;
    case ConditionMode::Greater:
        return c.type == ParameterType::Float ? v.f > c.threshold
                                              : v.i > static_cast<int>(std::lround(c.threshold));
    case ConditionMode::Less:
        return c.type == ParameterType::Float ? v.f < c.threshold
                                              : v.i < static_cast<int>(std::lround(c.threshold));
    case ConditionMode::Equals:
        return v.i == static_cast<int>(std::lround(c.threshold));
    case ConditionMode::NotEquals:
        return v.i != static_cast<int>(std::lround(c.threshold));
    }
    return false;
}

// Whether the source state has reached a transition's exit time between two of its times (fractions of
// its clip): on a looping state an exit time below 1 comes round once in every loop.
bool ExitReached(const GraphTransition& t, const GraphState& s, double prev, double now) {
    if (!t.hasExitTime) return true;
    double e = t.exitTime;
    // Each floor counts how often the exit time has been passed, so the test is true only in the
    // frame that passes it. With e = 0.25, going from 0.9 to 1.3 gives floor(1.05) = 1 against
    // floor(0.65) = 0, which is true; the next step, 1.3 to 1.4, gives 1 against 1, which is
    // false.
    if (s.loop && e < 1) return std::floor(now - e) > std::floor(prev - e);
    // Once reached, this stays true, so a condition that comes to hold later can still fire the
    // transition. On a looping state an exit time of 2.5 waits for two and a half loops.
    return now >= e;
}

} // namespace

// Constructor and destructor are defined here because the header only declares AnimatorPlayback,
// and unique_ptr needs the full type to delete it.
Animator::Animator() : play_(std::make_unique<AnimatorPlayback>()) {}
Animator::~Animator() = default;

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
}

// Builds the path from the root down, such as "Root/Body/Arm", by putting each parent's name in
// front.
std::string Animator::Describe() const {
    std::string path = gameObject().name;
    for (Transform* t = transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return Cat("Animator on \"", path, "\"");
}

// Keys are kept across a change of controller, so a warning appears once in the life of this
// Animator. Parameter, Play and CrossFade share the key "no controller", so only the first of them
// to meet that case is logged.
void Animator::Warn(const std::string& key, const std::string& text) const {
    auto& w = play_->warned;
    if (std::find(w.begin(), w.end(), key) != w.end()) return;
    w.push_back(key);
    world().log().Warning(text);
}

// The controller field is public and may be assigned directly; comparing it with the bound one
// picks that up at the next call. boundOnce is needed because a null controller equals the initial
// value of bound and would otherwise not count as a change.
bool Animator::Bind() const {
    if (!play_->boundOnce || play_->bound != controller) Rebind();
    return play_->graph != nullptr;
}

void Animator::Rebind() const {
    AnimatorPlayback& p = *play_;
    // This has to come before the targets are cleared, since they hold the rest values.
    // BindTargets later reads the rest pose from the transforms, and would take an animated pose
    // for it if the parts were not put back first.
    RestoreRest();
    std::vector<std::pair<const GraphParameter*, ParameterValue>> old;
    if (p.graph)
        for (size_t i = 0; i < p.graph->parameters.size(); ++i)
            old.emplace_back(&p.graph->parameters[i], p.values[i]);

    p.boundOnce = true;
    p.bound = controller;
    p.graph = controller ? controller->graph(&world().log()) : nullptr;
    p.values.clear();
    if (p.graph)
        for (const GraphParameter& gp : p.graph->parameters) {
            // Both fields are filled from the one default, whatever the type: 1 gives f = 1 and i
            // = 1, while 2.7 truncates to i = 2. The values stay parallel to graph->parameters, so
            // an index found in the graph serves for both.
            ParameterValue v;
            v.f = gp.defaultValue;
            v.i = static_cast<int>(gp.defaultValue);
            // A value carried over wins over the new default, and a pending trigger stays pending.
            for (auto& [op, ov] : old)
                if (op->name == gp.name && op->type == gp.type) v = ov;
            p.values.push_back(v);
        }
    p.state = p.graph ? p.graph->defaultState : -1;
    p.time = 0;
    p.fresh = true;
    p.fading = false;
    p.generation++;
    // The parts are looked up by the next Advance. Until then StartTransition cuts instead of
    // fading, as there is no pose to fade from.
    p.targetsBound = false;
    p.targets.clear();
    p.channelTargets.clear();
    p.turns.clear();
}

// The result points into p.values and holds only until the next Rebind, so callers use it at once.
// On null the setters do nothing and the getters give 0 or false.
ParameterValue* Animator::Parameter(std::string_view name, ParameterType type) const {
    if (!Bind()) {
        Warn("no controller",
             Cat(Describe(), " has no playable controller: parameter \"", name, "\" is ignored"));
        return nullptr;
    }
    AnimatorPlayback& p = *play_;
    int i = p.graph->FindParameter(name);
    if (i < 0) {
        Warn(Cat("param:", name), Cat(Describe(), ": the controller has no parameter \"", name, "\""));
        return nullptr;
    }
    const GraphParameter& gp = p.graph->parameters[static_cast<size_t>(i)];
    if (gp.type != type) {
        Warn(Cat("type:", name), Cat(Describe(), ": parameter \"", name, "\" is of type ", TypeName(gp.type),
                                     ", not ", TypeName(type)));
        return nullptr;
    }
    return &p.values[static_cast<size_t>(i)];
}

void Animator::SetFloat(std::string_view name, float value) {
    if (ParameterValue* v = Parameter(name, ParameterType::Float)) v->f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (ParameterValue* v = Parameter(name, ParameterType::Int)) v->i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (ParameterValue* v = Parameter(name, ParameterType::Bool)) v->i = value ? 1 : 0;
}
void Animator::SetTrigger(std::string_view name) {
    if (ParameterValue* v = Parameter(name, ParameterType::Trigger)) v->i = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (ParameterValue* v = Parameter(name, ParameterType::Trigger)) v->i = 0;
}
float Animator::GetFloat(std::string_view name) const {
    const ParameterValue* v = Parameter(name, ParameterType::Float);
    return v ? v->f : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    const ParameterValue* v = Parameter(name, ParameterType::Int);
    return v ? v->i : 0;
}
bool Animator::GetBool(std::string_view name) const {
    // Triggers are answered first because Parameter accepts exactly one type and would warn about
    // them. Other names fall through to it and get its warnings.
    if (Bind()) {
        int i = play_->graph->FindParameter(name);
        if (i >= 0 && play_->graph->parameters[static_cast<size_t>(i)].type == ParameterType::Trigger)
            return play_->values[static_cast<size_t>(i)].i != 0;
    }
    const ParameterValue* v = Parameter(name, ParameterType::Bool);
    return v && v->i != 0;
}

const std::string& Animator::GetCurrentStateName() const {
    // The function returns a reference, so the empty name must outlive the call.
    static const std::string kNone;
    if (!Bind() || play_->state < 0) return kNone;
    return play_->graph->states[static_cast<size_t>(play_->state)].name;
}

bool Animator::IsInState(std::string_view name) const {
    return Bind() && play_->state >= 0 && GetCurrentStateName() == name;
}

float Animator::normalizedTime() const {
    if (!Bind() || play_->state < 0) return 0;
    // Playing time is not wrapped or clamped: 5 s into a 2 s clip gives 2.5, and a state that does
    // not loop also runs past 1.
    return static_cast<float>(play_->time / play_->graph->states[static_cast<size_t>(play_->state)].length);
}

bool Animator::IsInTransition() const {
    return Bind() && play_->fading;
}

void Animator::SetRuntimeAnimatorController(const AnimatorController* c) {
    controller = c;
    // Binding now, not at the next frame, makes the new default state current as soon as this
    // returns.
    Bind();
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    if (!Bind()) {
        Warn("no controller",
             Cat(Describe(), " has no playable controller: Play(\"", stateName, "\") is ignored"));
        return;
    }
    AnimatorPlayback& p = *play_;
    int s = p.graph->FindState(stateName);
    if (s < 0) {
        Warn(Cat("state:", stateName), Cat(Describe(), ": the controller has no state \"", stateName, "\""));
        return;
    }
    // A negative, infinite or NaN start becomes 0.
    float t = std::isfinite(normalizedTime) ? std::max(normalizedTime, 0.0f) : 0.0f;
    p.state = s;
    p.time = static_cast<double>(t) * p.graph->states[static_cast<size_t>(s)].length;
    // Only a start at 0 lets events at that very time fire. Starting a 2 s clip at 0.5 gives 1 s,
    // and an event at exactly 1 s counts as already passed.
    p.fresh = p.time == 0;
    p.fading = false;
    p.generation++;
}

void Animator::CrossFade(std::string_view stateName, float duration) {
    if (!Bind()) {
        Warn("no controller",
             Cat(Describe(), " has no playable controller: CrossFade(\"", stateName, "\") is ignored"));
        return;
    }
    int s = play_->graph->FindState(stateName);
    if (s < 0) {
        Warn(Cat("state:", stateName), Cat(Describe(), ": the controller has no state \"", stateName, "\""));
        return;
    }
    // Fading into the state that already plays is allowed: it restarts at 0 and blends with its
    // own earlier run.
    StartTransition(s, std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f);
}

void Animator::StartTransition(int to, float duration) {
    AnimatorPlayback& p = *play_;
    // A fade needs a positive duration, a state to leave and bound targets to pose; without any
    // one of these the change is a cut.
    if (duration > 0 && p.state >= 0 && p.targetsBound) {
        if (p.fading) {
            // Interrupted in the middle of a fade: fade on from the pose as it stands.
            SamplePose();
            // SamplePose reads p.state and the old fade values, so it has to run before they are
            // overwritten below. The -1 tells later samples to leave this frozen pose alone.
            p.fromPose = p.pose;
            p.fromState = -1;
        } else {
            // The state left behind goes on playing during the fade: Advance moves fromTime along.
            p.fromState = p.state;
            p.fromTime = p.time;
        }
        p.fading = true;
        p.fadeElapsed = 0;
        p.fadeDuration = duration;
    } else {
        p.fading = false;
    }
    p.state = to;
    p.time = 0;
    p.fresh = true;
    p.generation++;
}

// Fires at most one transition per call. Those from any state are tried before the current state's
// own, each list in its stored order, and the first that is ready wins.
bool Animator::EvaluateTransitions(double prevTime) {
    AnimatorPlayback& p = *play_;
    const GraphState& s = p.graph->states[static_cast<size_t>(p.state)];
    double prev = prevTime / s.length;
    double now = p.time / s.length;
    // All conditions must hold together; with none, the exit time alone decides, or the transition
    // is ready at once if it has none.
    auto ready = [&](const GraphTransition& t) {
        if (!ExitReached(t, s, prev, now)) return false;
        for (const GraphCondition& c : t.conditions)
            if (!Holds(c, p.values[static_cast<size_t>(c.parameter)])) return false;
        return true;
    };
    const GraphTransition* fire = nullptr;
    // Without the self check, a Bool that stays true would restart its target state in every
    // frame.
    for (const GraphTransition& t : p.graph->fromAnyState)
        if ((t.to != p.state || t.canTransitionToSelf) && ready(t)) {
            fire = &t;
            break;
        }
    if (!fire)
        for (const GraphTransition& t : s.transitions)
            if (ready(t)) {
                fire = &t;
                break;
            }
    if (!fire) return false;
    // Only the triggers this transition tests are used up; others stay pending for later frames.
    for (const GraphCondition& c : fire->conditions)
        if (c.type == ParameterType::Trigger) p.values[static_cast<size_t>(c.parameter)].i = 0;
    StartTransition(fire->to, fire->duration);
    return true;
}

void Animator::Advance(float dt) {
    if (!Bind()) return;
    AnimatorPlayback& p = *play_;
    if (!p.targetsBound) BindTargets();
    float step = dt * speed;
    // Written as a negation so that NaN is caught as well as negative steps. A step of 0 still
    // fires events due at 0 s, tests transitions and sets the pose.
    if (!(step >= 0) || !std::isfinite(step)) step = 0;

    const GraphState& s = p.graph->states[static_cast<size_t>(p.state)];
    double prev = p.time;
    bool fresh = p.fresh;
    // The two speeds multiply: dt 0.02, speed 2 and state speed 1.5 move the clip by 0.06 s. The
    // fade below advances by 0.04 s, as the state's own speed does not count for it.
    p.time += static_cast<double>(step) * s.speed;
    // Cleared before the events run, because an operation that calls Play or CrossFade sets it
    // again for the new state.
    p.fresh = false;
    if (p.fading) {
        p.fadeElapsed += step;
        if (p.fromState >= 0)
            p.fromTime += static_cast<double>(step) * p.graph->states[static_cast<size_t>(p.fromState)].speed;
    }

    const AnimatorController* playing = p.bound;
    int generation = p.generation;
    if (!FireEvents(prev, fresh)) {
        // An event replaced the controller or changed the state: the new one plays from the next frame,
        // or, when only the state changed, shows its pose now.
        if (p.bound != playing || !p.graph) return;
    } else if (p.generation == generation) {
        // Running after the events lets a parameter set by an event's operation fire a transition
        // in the same frame.
        EvaluateTransitions(prev);
    }
    // Ending the fade here keeps the blend weight in SamplePose below 1. A fade begun in this
    // frame has elapsed 0 and shows the pose it leaves.
    if (p.fading && p.fadeElapsed >= p.fadeDuration) p.fading = false;
    // An operation may have swapped the controller away and back: the bound pointer is then the
    // same, but the targets were emptied.
    if (!p.targetsBound) BindTargets();
    SamplePose();
    ApplyPose();
}

void Animator::Awake() {
    Bind();
}

void Animator::Update() {
    Advance(world().deltaTime());
}

} // namespace engine
