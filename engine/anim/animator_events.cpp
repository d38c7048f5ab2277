// Clip events: which ones a frame passes, and the operations they call.
#include "engine/anim/animator.h"
#include "engine/anim/animator_playback.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A frame that runs through a short looping clip many times over fires each event at most this often.
constexpr int kMaxPassesPerFrame = 8;

struct DueEvent {
    double at; // playing time at which the frame passed it
    size_t index;
};

} // namespace

bool Animator::FireEvents(double prevTime, bool fresh) {
    AnimatorPlayback& p = *play_;
    const GraphState& s = p.graph->states[static_cast<size_t>(p.state)];
    if (!s.clip || s.clip->events.empty()) return true;
    double now = p.time;
    double length = s.length;
    // Events due in (prevTime, now], or [prevTime, now] in the first frame of the state.
    std::vector<DueEvent> due;
    for (size_t i = 0; i < s.clip->events.size(); ++i) {
        double t = s.clip->events[i].time;
        if (!s.loop) {
            if ((t > prevTime || (fresh && t >= prevTime)) && t <= now) due.push_back({t, i});
            continue;
        }
        // Passes k with prevTime < t + k·length <= now.
        double first = std::floor((prevTime - t) / length) + 1;
        if (fresh && t + (first - 1) * length >= prevTime) first -= 1;
        first = std::max(first, 0.0);
        for (int n = 0; n < kMaxPassesPerFrame; ++n) {
            double at = t + (first + n) * length;
            if (at > now) break;
            due.push_back({at, i});
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const DueEvent& a, const DueEvent& b) { return a.at < b.at; });
    const AnimatorController* playing = p.bound;
    int generation = p.generation;
    for (const DueEvent& d : due) {
        SendEvent(s.clip->events[d.index]);
        // The operation may have changed the state or replaced the controller: stop here.
        if (p.bound != playing || p.generation != generation) return false;
    }
    return true;
}

void Animator::SendEvent(const ClipEvent& e) {
    const TypeRegistry& reg = world().registry();
    for (Transform* t = &transform(); t; t = t->parent()) {
        struct Receiver {
            Ref<Component> component;
            const TypeInfo* type;
            const MethodInfo* method;
        };
        std::vector<Receiver> receivers;
        for (const auto& c : t->gameObject().components()) {
            const TypeInfo* info = reg.TypeOf(*c);
            if (!info || !info->self) continue;
            if (const MethodInfo* m = info->FindMethod(e.function)) receivers.push_back({c.get(), info, m});
        }
        if (receivers.empty()) continue;
        // The list is taken first: an operation may add or remove components.
        for (Receiver& r : receivers)
            if (Component* c = r.component.get()) r.method->invoke(r.type->self(c), e.argument.value);
        return;
    }
    Warn("event:" + e.function, Cat(Describe(), ": no component here or above offers \"", e.function,
                                    "\" for the clip event (bind it with TypeBuilder::Method)"));
}

} // namespace engine
