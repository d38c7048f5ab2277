// The parts an Animator moves: finding them, their rest pose, sampling and blending poses, and setting
// them on the transforms.
#include "engine/anim/animator.h"
#include "engine/anim/animator_playback.h"
#include "engine/core/world.h"

#include <cstring>

namespace engine {

namespace {
// Compares bits, not values: a NaN matches itself, which == would refuse, while 0 and -0 count as
// different.
bool SameBits(Vector3 a, Vector3 b) {
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
}
} // namespace

void SampleStatePose(const AnimatorPlayback& p, int state, double time, std::vector<PoseValue>& out) {
    out.resize(p.targets.size());
    // Starting from rest gives each target a value even if this state does not move it, so a fade
    // between clips that move different parts blends those parts to or from rest.
    for (size_t k = 0; k < p.targets.size(); ++k)
        out[k] = {p.targets[k].restValue, p.targets[k].restTurn};
    if (state < 0 || !p.graph) return;
    const GraphState& s = p.graph->states[static_cast<size_t>(state)];
    if (!s.clip) return;
    const std::vector<int>& map = p.channelTargets[static_cast<size_t>(state)];
    std::vector<TurnMemo>& turns = p.turns[static_cast<size_t>(state)];
    float local = ClipLocalTime(time, s.length, s.loop);
    for (size_t c = 0; c < s.clip->channels.size(); ++c) {
        // A channel whose part was not found has -1 and is skipped.
        int k = map[c];
        if (k < 0) continue;
        const ClipChannel& ch = s.clip->channels[c];
        const PartTarget& t = p.targets[static_cast<size_t>(k)];
        Vector3 v = SampleChannel(ch, local, s.length, s.loop);
        PoseValue& o = out[static_cast<size_t>(k)];
        switch (ch.property) {
        case PartProperty::Position:
            // A channel that is not absolute is an offset from rest: rest (1, 0, 0) with a sampled
            // (0, 2, 0) gives (1, 2, 0).
            o.value = ch.absolute ? v : t.restValue + v;
            break;
        case PartProperty::Rotation: {
            TurnMemo& m = turns[c];
            // The angles alone can serve as the key because the rest turn is fixed while the
            // targets are bound, and BindTargets empties the memos when it reads new ones.
            if (!m.kept || !SameBits(m.angles, v))
                m = {v, ch.absolute ? Quaternion::Euler(v) : t.restTurn * Quaternion::Euler(v), true};
            o.turn = m.turn;
            break;
        }
        case PartProperty::Scale:
            o.value = ch.absolute ? v : Vector3::Scale(t.restValue, v);
            break;
        }
    }
}

// Both poses are indexed by target, so entry k means the same part and property in each. Value and
// turn are both blended; ApplyPose uses the one that fits the property.
void BlendPoses(const std::vector<PoseValue>& a, const std::vector<PoseValue>& b, float w,
                std::vector<PoseValue>& out) {
    out.resize(b.size());
    for (size_t k = 0; k < b.size() && k < a.size(); ++k) {
        out[k].value = Vector3::Lerp(a[k].value, b[k].value, w);
        out[k].turn = Quaternion::Slerp(a[k].turn, b[k].turn, w);
    }
}

// Makes one target for each pair of path and property across the clips of all states. Two states
// that both turn "arm" share an index, which is what lets their poses be blended entry by entry.
void Animator::BindTargets() {
    AnimatorPlayback& p = *play_;
    p.targets.clear();
    p.channelTargets.assign(p.graph ? p.graph->states.size() : 0, {});
    p.turns.assign(p.channelTargets.size(), {});
    p.targetsBound = true;
    if (!p.graph) return;
    for (size_t s = 0; s < p.graph->states.size(); ++s) {
        const ClipData* clip = p.graph->states[s].clip;
        if (!clip) continue;
        for (const ClipChannel& ch : clip->channels) {
            int found = -1;
            for (size_t k = 0; k < p.targets.size(); ++k)
                if (p.targets[k].path == ch.path && p.targets[k].property == ch.property) {
                    found = static_cast<int>(k);
                    break;
                }
            if (found < 0) {
                // An empty path means the Animator's own object.
                Transform* t = ch.path.empty() ? &transform() : transform().Find(ch.path);
                if (!t) {
                    Warn("part:" + ch.path, Cat(Describe(), ": clip \"", clip->name, "\" moves \"", ch.path,
                                                "\", which is not below it; that channel is left out"));
                } else {
                    PartTarget target;
                    target.object = &t->gameObject();
                    target.path = ch.path;
                    target.property = ch.property;
                    // Rest is whatever the transform holds now, so this must run before any pose
                    // of this controller is applied. For a rotation, restValue is filled but not
                    // used.
                    target.restValue =
                        ch.property == PartProperty::Scale ? t->localScale() : t->localPosition();
                    target.restTurn = t->localRotation();
                    p.targets.push_back(std::move(target));
                    found = static_cast<int>(p.targets.size()) - 1;
                }
            }
            // Pushed even when it is -1, so that position c in the map stays channel c of the
            // clip; leaving it out would shift later channels onto wrong parts.
            p.channelTargets[s].push_back(found);
            p.turns[s].emplace_back();
        }
    }
}

// Puts back only the property each target stands for, leaving the part's other properties as they
// are. Before the first BindTargets the list is empty and nothing happens.
void Animator::RestoreRest() const {
    AnimatorPlayback& p = *play_;
    for (const PartTarget& t : p.targets) {
        GameObject* o = t.object.get();
        if (!o) continue;
        if (t.property == PartProperty::Position) o->transform().SetLocalPosition(t.restValue);
        if (t.property == PartProperty::Rotation) o->transform().SetLocalRotation(t.restTurn);
        if (t.property == PartProperty::Scale) o->transform().SetLocalScale(t.restValue);
    }
}

void Animator::SamplePose() {
    AnimatorPlayback& p = *play_;
    SampleStatePose(p, p.state, p.time, p.pose);
    if (!p.fading) return;
    // A state being left is sampled afresh at its moving fromTime; with -1, fromPose keeps the
    // pose frozen by StartTransition.
    if (p.fromState >= 0) SampleStatePose(p, p.fromState, p.fromTime, p.fromPose);
    // The weight is the new state's share: 0.1 s into a 0.4 s fade gives 0.25, so three quarters
    // still come from the old pose.
    float w = p.fadeDuration > 0 ? p.fadeElapsed / p.fadeDuration : 1.0f;
    BlendPoses(p.fromPose, p.pose, w, p.scratch);
    // Blending goes through scratch so that its inputs are not overwritten, and swapping keeps
    // both buffers for the next frame.
    p.pose.swap(p.scratch);
}

// Needs SamplePose to have run since the targets were last bound, as it reads p.pose at each
// target's index.
void Animator::ApplyPose() {
    AnimatorPlayback& p = *play_;
    for (size_t k = 0; k < p.targets.size(); ++k) {
        GameObject* o = p.targets[k].object.get();
        if (!o) continue;
        const PoseValue& v = p.pose[k];
        switch (p.targets[k].property) {
        case PartProperty::Position:
            o->transform().SetLocalPosition(v.value);
            break;
        case PartProperty::Rotation:
            o->transform().SetLocalRotation(v.turn);
            break;
        case PartProperty::Scale:
            o->transform().SetLocalScale(v.value);
            break;
        }
    }
}

} // namespace engine
