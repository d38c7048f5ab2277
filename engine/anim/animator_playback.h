#pragma once
// What one Animator keeps while it plays: parameter values, the current state and the fade, the parts
// its clips move and their rest pose.
#include "engine/anim/controller_graph.h"
#include "engine/core/game_object.h"

#include <string>
#include <vector>

namespace engine {

struct ParameterValue {
    float f = 0;
    int i = 0; // Int value; 1 for a true Bool or a pending trigger
};

// One property of one part.
struct PartTarget {
    Ref<GameObject> object;
    std::string path;
    PartProperty property = PartProperty::Position;
    Vector3 restValue;   // position or scale
    Quaternion restTurn; // rotation
};

struct PoseValue {
    Vector3 value;
    Quaternion turn;
};

// The turn a rotation channel gave last, with the angles it was worked out from: a channel that holds
// still (a single key, the end of a clip that does not loop) gives the same turn again without the
// trigonometry.
struct TurnMemo {
    Vector3 angles;
    Quaternion turn;
    bool kept = false;
};

struct AnimatorPlayback {
    const AnimatorController* bound = nullptr;
    bool boundOnce = false;
    const ControllerGraph* graph = nullptr;
    std::vector<ParameterValue> values;

    int state = -1;
    double time = 0;    // seconds of the current state's clip played
    bool fresh = true;  // entered and not yet advanced: events at 0 s still to fire
    int generation = 0; // changes whenever the state is changed or the controller replaced

    bool fading = false;
    float fadeElapsed = 0;
    float fadeDuration = 0;
    int fromState = -1; // the state faded out, or -1 for the frozen pose fromPose
    double fromTime = 0;
    std::vector<PoseValue> fromPose;

    bool targetsBound = false;
    std::vector<PartTarget> targets;
    std::vector<std::vector<int>> channelTargets;     // per state, per channel of its clip: target or -1
    mutable std::vector<std::vector<TurnMemo>> turns; // per state, per channel; emptied with the targets
    std::vector<PoseValue> pose, scratch;

    std::vector<std::string> warned;
};

// The pose of a state at a playing time, over the targets of the playback.
void SampleStatePose(const AnimatorPlayback& p, int state, double time, std::vector<PoseValue>& out);
// out = a blended towards b by w (0: a, 1: b).
void BlendPoses(const std::vector<PoseValue>& a, const std::vector<PoseValue>& b, float w,
                std::vector<PoseValue>& out);

} // namespace engine
