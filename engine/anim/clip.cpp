/*
 * Reads animation keys and event arguments from JSON, checks whole clips, and works out the value
 * of a channel at a moment of play. For playback, ClipLocalTime first turns the running time into
 * a time within the clip, and SampleChannel then blends the two keys around it. SampleChannel
 * searches the keys by halves, so it depends on the time order that CheckClip tests for. No state
 * is kept between calls.
 */
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

void ClipChannel::Reflect(TypeBuilder<ClipChannel>& t) {
    t.Field("path", &ClipChannel::path)
        .Field("property", &ClipChannel::property)
        .Field("interpolation", &ClipChannel::interpolation)
        .Field("absolute", &ClipChannel::absolute)
        .Field("keys", &ClipChannel::keys);
}

void ClipEvent::Reflect(TypeBuilder<ClipEvent>& t) {
    t.Field("time", &ClipEvent::time)
        .Field("function", &ClipEvent::function)
        .Field("argument", &ClipEvent::argument);
}

void ClipData::Reflect(TypeBuilder<ClipData>& t) {
    t.Field("name", &ClipData::name)
        .Field("length", &ClipData::length)
        .Field("loop", &ClipData::loop)
        .Field("channels", &ClipData::channels)
        .Field("events", &ClipData::events);
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
    t.Base<ClipData>();
}

bool FieldTraits<Keyframe>::Read(const Json& v, Keyframe& out, ReadContext&, std::string& err) {
    // On a wrong shape the output is left untouched and err says what was found.
    if (!v.is_array() || v.size() != 4 ||
        !std::all_of(v.begin(), v.end(), [](auto& e) { return e.is_number(); })) {
        err = "a key is [time, x, y, z] (four numbers), got " + v.dump();
        return false;
    }
    out.time = v[0].get<float>();
    out.value = {v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
    return true;
}

// The integer test has to precede the general number test, which integers also pass: 3 is stored
// as an int, 3.0 as a float. Null stores the empty alternative, meaning no argument.
bool FieldTraits<EventArgument>::Read(const Json& v, EventArgument& out, ReadContext&, std::string& err) {
    if (v.is_null())
        out.value = std::monostate{};
    else if (v.is_boolean())
        out.value = v.get<bool>();
    else if (v.is_number_integer())
        out.value = v.get<int>();
    else if (v.is_number())
        out.value = v.get<float>();
    else if (v.is_string())
        out.value = v.get<std::string>();
    else {
        err = "an event argument is a number, a string, true or false, got " + v.dump();
        return false;
    }
    return true;
}

namespace {

float Shape(float u, Interpolation how) {
    u = Clamp01(u);
    // Smooth starts and ends with zero slope: u = 0.25 gives 0.0625 * 2.5 = 0.156. Any other mode
    // is linear.
    return how == Interpolation::Smooth ? u * u * (3.0f - 2.0f * u) : u;
}

// The times are passed apart from the keys so that SampleChannel can shift one of them by a clip
// length when it wraps.
Vector3 Between(const Keyframe& a, float ta, const Keyframe& b, float tb, float time, Interpolation how) {
    float span = tb - ta;
    // Keys at practically the same time give the second one's value, which avoids dividing by
    // zero.
    float u = span > 1e-6f ? (time - ta) / span : 1.0f;
    return Vector3::LerpUnclamped(a.value, b.value, Shape(u, how));
}

} // namespace

Vector3 SampleChannel(const ClipChannel& channel, float time, float clipLength, bool loop) {
    const auto& keys = channel.keys;
    if (keys.empty()) return {};
    const Keyframe& first = keys.front();
    const Keyframe& last = keys.back();
    // A looping clip runs on from its last key to its first one, across the end of the clip.
    bool wraps = loop && keys.size() > 1 && first.time + clipLength - last.time > 1e-6f;
    // Before the first key, a wrapping clip moves the last key back by one length. In a 2 s loop
    // with keys at 0.5 and 1.5, time 0.25 lies between -0.5 and 0.5, so u = 0.75; at 1.75 the
    // first key counts as 2.5 and u = 0.25.
    if (time <= first.time) {
        if (!wraps) return first.value;
        return Between(last, last.time - clipLength, first, first.time, time, channel.interpolation);
    }
    if (time >= last.time) {
        if (!wraps) return last.value;
        return Between(last, last.time, first, first.time + clipLength, time, channel.interpolation);
    }
    // Time now lies strictly between the first and last key, so next is neither begin nor end and
    // both neighbours exist. When several keys share a time, the last of them applies from that
    // moment, which makes a step.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    return Between(a, a.time, b, b.time, time, channel.interpolation);
}

float ClipLocalTime(double time, float length, bool loop) {
    if (length <= 0) return 0;
    if (time <= 0) return 0;
    if (!loop) return static_cast<float>(std::min<double>(time, length));
    // Wraps in double before narrowing, which keeps precision after long play: 5.5 s of a 2 s clip
    // gives 1.5.
    return static_cast<float>(std::fmod(time, static_cast<double>(length)));
}

// Returns the first problem found, or an empty string if there is none. Range tests are written as
// negations so that NaN fails them.
std::string CheckClip(const ClipData& clip) {
    if (!(clip.length > 0.001f) || !std::isfinite(clip.length))
        return Cat("length must be above 0.001 s, got ", clip.length);
    for (size_t i = 0; i < clip.channels.size(); ++i) {
        const ClipChannel& c = clip.channels[i];
        std::string where = Cat("channel ", i, " (\"", c.path, "\")");
        if (c.keys.empty()) return where + ": no keys";
        for (size_t k = 0; k < c.keys.size(); ++k) {
            float t = c.keys[k].time;
            // The small margin lets a key at the very end pass despite rounding.
            if (!(t >= 0 && t <= clip.length + 1e-4f))
                return Cat(where, ": key ", k, " at ", t, " s lies outside the clip (0 to ", clip.length,
                           " s)");
            // Equal times are accepted, as SampleChannel treats them as a step.
            if (k > 0 && t < c.keys[k - 1].time)
                return Cat(where, ": key ", k, " comes before the key ahead of it");
        }
        // Two such channels would share one target, and the later would overwrite the earlier in
        // every sample.
        for (size_t j = 0; j < i; ++j)
            if (clip.channels[j].path == c.path && clip.channels[j].property == c.property)
                return Cat(where, ": channel ", j, " already moves that part the same way");
    }
    for (size_t i = 0; i < clip.events.size(); ++i) {
        const ClipEvent& e = clip.events[i];
        if (e.function.empty()) return Cat("event ", i, ": no function named");
        if (!(e.time >= 0 && e.time <= clip.length + 1e-4f))
            return Cat("event ", i, " (", e.function, ") at ", e.time, " s lies outside the clip (0 to ",
                       clip.length, " s)");
    }
    return "";
}

} // namespace engine
