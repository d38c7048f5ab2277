#pragma once
// Animation clips: keyframed channels that move the parts of a model (children of the animated object,
// found by path), and events that call a named operation at a set time of the clip.
//
// A clip, inline in a controller's "clips" list or as its own record (content/assets/NAME.json with
// {"record": "AnimationClip", ...}):
//   {"name": "run", "length": 0.5, "loop": true,
//    "channels": [{"path": "LegL", "property": "Rotation", "interpolation": "Smooth",
//                  "keys": [[0, -35, 0, 0], [0.25, 35, 0, 0], [0.5, -35, 0, 0]]}],
//    "events": [{"time": 0.5, "function": "CheckGameOver"}]}
// A key is [time in seconds, x, y, z]: a local position offset, Euler angles in degrees, or a scale
// factor. By default a channel moves its part relative to the pose the part had when the animator took
// it over (position added, rotation turned in the part's own frame, scale multiplied), so that one clip
// fits models of any proportions; "absolute": true sets the local values themselves. The path "" is the
// animated object itself. An event may carry one "argument" (a number, string or bool).
#include "engine/core/field_traits.h"
#include "engine/core/reflect.h"

#include <span>
#include <string>
#include <vector>

namespace engine {

enum class PartProperty { Position, Rotation, Scale };
inline constexpr EnumEntry<PartProperty> kPartPropertyNames[] = {{"Position", PartProperty::Position},
                                                                 {"Rotation", PartProperty::Rotation},
                                                                 {"Scale", PartProperty::Scale}};
constexpr std::span<const EnumEntry<PartProperty>> EnumEntries(PartProperty) {
    return kPartPropertyNames;
}

// Linear: straight between keys. Smooth: eases out of every key and into the next (no speed at a key).
enum class Interpolation { Linear, Smooth };
inline constexpr EnumEntry<Interpolation> kInterpolationNames[] = {{"Linear", Interpolation::Linear},
                                                                   {"Smooth", Interpolation::Smooth}};
constexpr std::span<const EnumEntry<Interpolation>> EnumEntries(Interpolation) {
    return kInterpolationNames;
}

struct Keyframe {
    float time = 0;
    Vector3 value;
};

struct ClipChannel {
    std::string path;
    PartProperty property = PartProperty::Position;
    Interpolation interpolation = Interpolation::Linear;
    bool absolute = false;
    std::vector<Keyframe> keys; // by ascending time
    static void Reflect(TypeBuilder<ClipChannel>& t);
};

// The argument handed to an event's operation (none by default).
struct EventArgument {
    MethodArg value;
};

struct ClipEvent {
    float time = 0;
    std::string function;
    EventArgument argument;
    static void Reflect(TypeBuilder<ClipEvent>& t);
};

struct ClipData {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<ClipChannel> channels;
    std::vector<ClipEvent> events;
    static void Reflect(TypeBuilder<ClipData>& t);
};

// A clip shared by several controllers.
class AnimationClip final : public Asset, public ClipData {
public:
    static void Reflect(TypeBuilder<AnimationClip>& t);
};

// The value of a channel at a time of its clip (seconds from the clip's start, already inside
// [0, length] for looping clips). Looping clips interpolate from the last key round to the first.
Vector3 SampleChannel(const ClipChannel& channel, float time, float clipLength, bool loop);

// Where a clip is at a playing time that may have run past its end: wrapped for looping clips, held at
// the end otherwise.
float ClipLocalTime(double time, float length, bool loop);

// Why a clip cannot be played (keys out of order, events outside the clip...), or "" when it can.
std::string CheckClip(const ClipData& clip);

template <>
struct FieldTraits<Keyframe> {
    static bool Read(const Json& v, Keyframe& out, ReadContext& ctx, std::string& err);
    static void Copy(const Keyframe& src, Keyframe& dst, const CopyMap&) { dst = src; }
};

template <>
struct FieldTraits<EventArgument> {
    static bool Read(const Json& v, EventArgument& out, ReadContext& ctx, std::string& err);
    static void Copy(const EventArgument& src, EventArgument& dst, const CopyMap&) { dst = src; }
};

} // namespace engine
