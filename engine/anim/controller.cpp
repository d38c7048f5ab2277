/*
 * Ties the JSON keys of a controller record to the members they fill, and reads the values that
 * need a reader of their own: parameter defaults, loop overrides and clip references. Reading
 * stores names as written; they are looked up later, when graph() hands the whole controller to
 * BuildControllerGraph. That build runs once, and its result or its error is kept for graph() and
 * Check() alike.
 */
#include "engine/anim/controller.h"

#include "engine/anim/controller_graph.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

namespace engine {

void ParameterDef::Reflect(TypeBuilder<ParameterDef>& t) {
    t.Field("name", &ParameterDef::name)
        .Field("type", &ParameterDef::type)
        .Field("default", &ParameterDef::defaultValue);
}

void StateDef::Reflect(TypeBuilder<StateDef>& t) {
    t.Field("name", &StateDef::name)
        .Field("clip", &StateDef::clip)
        .Field("speed", &StateDef::speed)
        .Field("loop", &StateDef::loop);
}

void ConditionDef::Reflect(TypeBuilder<ConditionDef>& t) {
    t.Field("parameter", &ConditionDef::parameter)
        .Field("mode", &ConditionDef::mode)
        .Field("threshold", &ConditionDef::threshold);
}

void TransitionDef::Reflect(TypeBuilder<TransitionDef>& t) {
    t.Field("from", &TransitionDef::from)
        .Field("to", &TransitionDef::to)
        .Field("conditions", &TransitionDef::conditions)
        .Field("hasExitTime", &TransitionDef::hasExitTime)
        .Field("exitTime", &TransitionDef::exitTime)
        .Field("duration", &TransitionDef::duration)
        .Field("canTransitionToSelf", &TransitionDef::canTransitionToSelf);
}

void AnimatorController::Reflect(TypeBuilder<AnimatorController>& t) {
    t.Field("parameters", &AnimatorController::parameters)
        .Field("states", &AnimatorController::states)
        .Field("defaultState", &AnimatorController::defaultState)
        .Field("transitions", &AnimatorController::transitions)
        .Field("clips", &AnimatorController::clips);
}

// Both are defined here, where ControllerGraph is a complete type: the header only declares it,
// and a unique_ptr needs the full type to delete what it owns.
AnimatorController::AnimatorController() = default;
AnimatorController::~AnimatorController() = default;

const ControllerGraph* AnimatorController::graph(Log* log) const {
    if (!built_) {
        // Set before the build and whatever its outcome, so a broken controller is not checked
        // again on each call.
        built_ = true;
        graph_ = BuildControllerGraph(*this, error_);
    }
    // Kept apart from built_, because a call without a log may be the one that finds the fault;
    // the next call with a log still reports it.
    if (!graph_ && log && !reported_) {
        reported_ = true;
        std::string name = assetName.empty() ? std::string("(made in code)") : assetName;
        log->Error(Cat("Animation controller \"", name, "\" cannot be played: ", error_));
    }
    return graph_.get();
}

std::string AnimatorController::Check() const {
    graph(nullptr);
    return graph_ ? std::string() : error_;
}

bool FieldTraits<ParameterDefault>::Read(const Json& v, ParameterDefault& out, ReadContext&,
                                         std::string& err) {
    // Parameter values are floats throughout, so true becomes 1 and false 0. The type is not known
    // here; rounding for an Int waits for BuildControllerGraph.
    if (v.is_boolean())
        out.value = v.get<bool>() ? 1.0f : 0.0f;
    else if (v.is_number())
        out.value = v.get<float>();
    else {
        err = "a default is a number, or true or false, got " + v.dump();
        return false;
    }
    return true;
}

bool FieldTraits<LoopOverride>::Read(const Json& v, LoopOverride& out, ReadContext&, std::string& err) {
    if (!v.is_boolean()) {
        err = "expected true or false, got " + v.dump();
        return false;
    }
    // Tells an explicit "loop": false from a missing key, which leaves the clip's own looping in
    // force.
    out.set = true;
    out.loop = v.get<bool>();
    return true;
}

bool FieldTraits<ClipRef>::Read(const Json& v, ClipRef& out, ReadContext& ctx, std::string& err) {
    // ResolveClip prefers asset, then inlineClip, then name, so a leftover asset would win over a
    // name read now.
    out = ClipRef{};
    if (v.is_null()) return true;
    if (v.is_string()) {
        out.name = v.get<std::string>();
        return true;
    }
    // Has to come before the general object case, which would read the reference as a clip in
    // place.
    if (v.is_object() && v.contains("asset")) {
        const TypeInfo* info = ctx.registry().Find<AnimationClip>();
        if (!info) {
            err = "AnimationClip is not a registered record type";
            return false;
        }
        const Asset* a = ctx.ResolveAsset(v, *info, err);
        if (!err.empty()) return false;
        out.asset = static_cast<const AnimationClip*>(a);
        return true;
    }
    if (v.is_object()) {
        const TypeInfo* info = ctx.registry().Find<ClipData>();
        if (!info) {
            err = "the clip record type is not registered";
            return false;
        }
        // Handed to out only once it has been read whole. Copies of the ClipRef share this one
        // clip.
        auto clip = std::make_shared<ClipData>();
        if (!ReadStruct(*info, clip.get(), v, ctx, err)) return false;
        out.inlineClip = std::move(clip);
        return true;
    }
    err = "a clip is the name of one of the controller's clips, {\"asset\": \"name\"} or a clip in place, "
          "got " +
          v.dump();
    return false;
}

} // namespace engine
