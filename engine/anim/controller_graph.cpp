/*
 * Turns a controller, whose parts refer to each other by name, into a graph that refers by index,
 * and stops at the first fault. Parameters and states go in before transitions, because a
 * transition looks both up in the graph built so far. The helpers give the bare reason and
 * BuildControllerGraph puts the place in front of it. The graph's states point at clips owned by
 * the controller or its assets, so those must stay in place for as long as the graph is used.
 */
#include "engine/anim/controller_graph.h"

#include "engine/core/log.h"

#include <cmath>

namespace engine {

// The position found is the index that transitions store as their target, so states must not be
// reordered once transitions are built. Gives -1 when there is no such name, which the duplicate
// check also relies on.
int ControllerGraph::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int ControllerGraph::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

const char* TypeName(ParameterType t) {
    for (auto& e : kParameterTypeNames)
        if (e.value == t) return e.name;
    return "?";
}

const char* ModeName(ConditionMode m) {
    for (auto& e : kConditionModeNames)
        if (e.value == m) return e.name;
    return "?";
}

// Decides which tests a parameter type allows. A Float has no equality test, and a Trigger can
// only be tested for being set.
bool ModeSuits(ParameterType t, ConditionMode m) {
    switch (t) {
    case ParameterType::Float:
        return m == ConditionMode::Greater || m == ConditionMode::Less;
    case ParameterType::Int:
        return m == ConditionMode::Greater || m == ConditionMode::Less || m == ConditionMode::Equals ||
               m == ConditionMode::NotEquals;
    case ParameterType::Bool:
        return m == ConditionMode::If || m == ConditionMode::IfNot;
    case ParameterType::Trigger:
        return m == ConditionMode::If;
    }
    return false;
}

// Fills the "use ..." part of the error message, so it must list the same modes that ModeSuits
// accepts.
const char* ModesFor(ParameterType t) {
    switch (t) {
    case ParameterType::Float:
        return "Greater or Less";
    case ParameterType::Int:
        return "Equals, NotEquals, Greater or Less";
    case ParameterType::Bool:
        return "If or IfNot";
    case ParameterType::Trigger:
        return "If";
    }
    return "";
}

// Resolves a state's clip; false with err when it names no clip of the controller or the clip is broken.
bool ResolveClip(const AnimatorController& c, const StateDef& s, GraphState& out, std::string& err) {
    // Stays null when the state names no clip at all. That is no error: out then keeps the
    // GraphState defaults, a length of 1 second and no looping.
    const ClipData* clip = nullptr;
    if (s.clip.asset)
        clip = s.clip.asset;
    else if (s.clip.inlineClip)
        clip = s.clip.inlineClip.get();
    else if (!s.clip.name.empty()) {
        // Taken by reference, since the element's address goes into the graph; the address of a
        // copy would dangle.
        for (const ClipData& d : c.clips)
            if (d.name == s.clip.name) {
                clip = &d;
                break;
            }
        if (!clip) {
            err = Cat("no clip \"", s.clip.name, "\" among the controller's clips");
            return false;
        }
    }
    if (clip) {
        std::string why = CheckClip(*clip);
        if (!why.empty()) {
            err = Cat("clip \"", clip->name, "\": ", why);
            return false;
        }
        out.length = clip->length;
        out.loop = clip->loop;
    }
    out.clip = clip;
    // Comes after the clip's own looping has been copied, or it would be overwritten: a looping
    // clip on a state with "loop": false ends up with out.loop false. It applies to a state
    // without a clip too.
    if (s.loop.set) out.loop = s.loop.loop;
    return true;
}

// Needs all states and parameters to be in g already. On failure out may be half filled, and the
// caller drops it.
bool BuildTransition(const ControllerGraph& g, const TransitionDef& t, GraphTransition& out,
                     std::string& err) {
    out.to = g.FindState(t.to);
    if (out.to < 0) {
        err = Cat("no state \"", t.to, "\"");
        return false;
    }
    // Written as a negated >= so that NaN, for which each comparison is false, is refused along
    // with negative numbers; isfinite then catches infinity. Zero is allowed.
    if (!(t.duration >= 0) || !std::isfinite(t.duration)) {
        err = Cat("duration must be 0 s or more, got ", t.duration);
        return false;
    }
    // Checked only when it is in use. Values above 1 pass: 1.5 is as valid here as 1.
    if (t.hasExitTime && (!(t.exitTime >= 0) || !std::isfinite(t.exitTime))) {
        err = Cat("exitTime must be 0 or more, got ", t.exitTime);
        return false;
    }
    if (t.conditions.empty() && !t.hasExitTime) {
        err = "no conditions and no exit time: it would fire in every frame";
        return false;
    }
    out.hasExitTime = t.hasExitTime;
    out.exitTime = t.exitTime;
    out.duration = t.duration;
    out.canTransitionToSelf = t.canTransitionToSelf;
    for (size_t i = 0; i < t.conditions.size(); ++i) {
        const ConditionDef& c = t.conditions[i];
        int p = g.FindParameter(c.parameter);
        if (p < 0) {
            err = Cat("condition ", i, ": no parameter \"", c.parameter, "\"");
            return false;
        }
        ParameterType type = g.parameters[static_cast<size_t>(p)].type;
        // A condition that leaves out its mode gets If, so one on a Float named Speed ends here
        // with: condition 0: If does not suit the Float parameter "Speed" (use Greater or Less).
        if (!ModeSuits(type, c.mode)) {
            err = Cat("condition ", i, ": ", ModeName(c.mode), " does not suit the ", TypeName(type),
                      " parameter \"", c.parameter, "\" (use ", ModesFor(type), ")");
            return false;
        }
        out.conditions.push_back({p, type, c.mode, c.threshold});
    }
    return true;
}

} // namespace

std::unique_ptr<ControllerGraph> BuildControllerGraph(const AnimatorController& c, std::string& err) {
    auto g = std::make_unique<ControllerGraph>();
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        const ParameterDef& p = c.parameters[i];
        if (p.name.empty()) {
            err = Cat("parameter ", i, ": no name");
            return nullptr;
        }
        // The graph doubles as the set of names seen so far, so this must run before the parameter
        // is added.
        if (g->FindParameter(p.name) >= 0) {
            err = Cat("parameter \"", p.name, "\" is declared twice");
            return nullptr;
        }
        float v = p.defaultValue.value;
        // Brings the default into the form its type implies: for an Int 2.5 becomes 3 and -2.5
        // becomes -3, as std::round goes away from zero at a half; for a Bool or Trigger 0.3
        // becomes 1.
        if (p.type == ParameterType::Int) v = std::round(v);
        if (p.type == ParameterType::Bool || p.type == ParameterType::Trigger) v = v != 0 ? 1.0f : 0.0f;
        g->parameters.push_back({p.name, p.type, v});
    }
    if (c.states.empty()) {
        err = "no states";
        return nullptr;
    }
    for (size_t i = 0; i < c.states.size(); ++i) {
        const StateDef& s = c.states[i];
        // A state called "*" could not be told from the any-state source of a transition.
        if (s.name.empty() || s.name == kAnyState) {
            err = Cat("state ", i, ": a state needs a name (and \"", kAnyState, "\" is not one)");
            return nullptr;
        }
        if (g->FindState(s.name) >= 0) {
            err = Cat("state \"", s.name, "\" is declared twice");
            return nullptr;
        }
        if (!(s.speed >= 0) || !std::isfinite(s.speed)) {
            err = Cat("state \"", s.name, "\": speed must be 0 or more, got ", s.speed);
            return nullptr;
        }
        GraphState gs;
        gs.name = s.name;
        gs.speed = s.speed;
        std::string why;
        if (!ResolveClip(c, s, gs, why)) {
            err = Cat("state \"", s.name, "\": ", why);
            return nullptr;
        }
        g->states.push_back(std::move(gs));
    }
    // ResolveClip has checked the clips that states use; this pass also reaches those that no
    // state names, so a broken clip refuses the controller even when it is unused.
    for (size_t i = 0; i < c.clips.size(); ++i) {
        std::string why = CheckClip(c.clips[i]);
        if (!why.empty()) {
            err = Cat("clip \"", c.clips[i].name, "\": ", why);
            return nullptr;
        }
    }
    if (c.defaultState.empty()) {
        // Index 0 exists, because an empty list of states was refused above.
        g->defaultState = 0;
    } else {
        g->defaultState = g->FindState(c.defaultState);
        if (g->defaultState < 0) {
            err = Cat("defaultState: no state \"", c.defaultState, "\"");
            return nullptr;
        }
    }
    for (size_t i = 0; i < c.transitions.size(); ++i) {
        const TransitionDef& t = c.transitions[i];
        std::string where = Cat("transition ", i, " (", t.from.empty() ? "?" : t.from, " -> ", t.to, "): ");
        // Past the lookup below, -1 can only mean any state, since an unknown name returns with an
        // error.
        int from = -1;
        if (t.from != kAnyState) {
            from = g->FindState(t.from);
            if (from < 0) {
                err = where + Cat("no state \"", t.from, "\"");
                return nullptr;
            }
        }
        GraphTransition gt;
        std::string why;
        if (!BuildTransition(*g, t, gt, why)) {
            err = where + why;
            return nullptr;
        }
        // Appending keeps the order of the controller's list within each group, though the
        // any-state transitions are now apart from the rest.
        if (from < 0)
            g->fromAnyState.push_back(std::move(gt));
        else
            g->states[static_cast<size_t>(from)].transitions.push_back(std::move(gt));
    }
    return g;
}

} // namespace engine
