#pragma once
// How each kind of public field is read from a scene file and copied with its object.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

// Readers of plain values (they set err and return false on a value of the wrong type).
bool ReadJson(const Json& v, int& out, std::string& err);
bool ReadJson(const Json& v, float& out, std::string& err);
bool ReadJson(const Json& v, bool& out, std::string& err);
bool ReadJson(const Json& v, std::string& out, std::string& err);
bool ReadJson(const Json& v, Vector2& out, std::string& err);
bool ReadJson(const Json& v, Vector3& out, std::string& err);
bool ReadJson(const Json& v, Quaternion& out, std::string& err);
bool ReadJson(const Json& v, Color& out, std::string& err);
// Enum members by name: the index of the matching name, or an error listing the members.
bool ReadEnumName(const Json& v, std::span<const char* const> names, int& index, std::string& err);
bool JsonIsArray(const Json& v);
bool JsonIsNull(const Json& v);
size_t JsonSize(const Json& v);
const Json& JsonAt(const Json& v, size_t i);
// For reflected structs: calls f(key, value) for every member of a JSON object; false if v is no object.
bool JsonForEachMember(const Json& v, const std::function<bool(const std::string&, const Json&)>& f);
// Reads a registered struct's fields from a JSON object.
bool ReadStruct(const TypeInfo& info, void* obj, const Json& v, ReadContext& ctx, std::string& err);
// The first component of obj that is of the named type (when given) and passes isT.
Component* FindComponentFor(GameObject& obj, const Json& v, const std::function<bool(const Component*)>& isT,
                            const TypeRegistry& reg, std::string& err);

template <class V>
struct PlainTraits {
    static bool Read(const Json& v, V& out, ReadContext&, std::string& err) { return ReadJson(v, out, err); }
    static void Copy(const V& src, V& dst, const CopyMap&) { dst = src; }
};

template <>
struct FieldTraits<int> : PlainTraits<int> {};
template <>
struct FieldTraits<float> : PlainTraits<float> {};
template <>
struct FieldTraits<bool> : PlainTraits<bool> {};
template <>
struct FieldTraits<std::string> : PlainTraits<std::string> {};
template <>
struct FieldTraits<Vector2> : PlainTraits<Vector2> {};
template <>
struct FieldTraits<Vector3> : PlainTraits<Vector3> {};
template <>
struct FieldTraits<Quaternion> : PlainTraits<Quaternion> {};
template <>
struct FieldTraits<Color> : PlainTraits<Color> {};

// Enumerations declare their members next to the type, found by argument-dependent look-up:
//   inline constexpr engine::EnumEntry<AIState> kAIStateNames[] = {{"Idle", AIState::Idle}, ...};
//   constexpr std::span<const engine::EnumEntry<AIState>> EnumEntries(AIState) { return kAIStateNames; }
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& v, E& out, ReadContext&, std::string& err) {
        auto entries = EnumEntries(E{});
        std::vector<const char*> names;
        for (auto& e : entries)
            names.push_back(e.name);
        int index = 0;
        if (!ReadEnumName(v, names, index, err)) return false;
        out = entries[static_cast<size_t>(index)].value;
        return true;
    }
    static void Copy(const E& src, E& dst, const CopyMap&) { dst = src; }
};

template <>
struct FieldTraits<Ref<GameObject>> {
    static bool Read(const Json& v, Ref<GameObject>& out, ReadContext& ctx, std::string& err) {
        GameObject* o = ctx.ResolveObject(v, err);
        if (!err.empty()) return false;
        out = o;
        return true;
    }
    static void Copy(const Ref<GameObject>& src, Ref<GameObject>& dst, const CopyMap& map) {
        dst = map.Map(src.get());
    }
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& v, Ref<T>& out, ReadContext& ctx, std::string& err) {
        GameObject* o = ctx.ResolveObject(v, err);
        if (!err.empty()) return false;
        if (!o) {
            out = nullptr;
            return true;
        }
        Component* c = FindComponentFor(
            *o, v, [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, ctx.registry(),
            err);
        if (!c) {
            if (err.empty()) err = "the object has no " + ctx.registry().template NameOf<T>() + " component";
            return false;
        }
        out = static_cast<T*>(c);
        return true;
    }
    static void Copy(const Ref<T>& src, Ref<T>& dst, const CopyMap& map) { dst = map.Map(src.get()); }
};

template <class T>
struct FieldTraits<const T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static bool Read(const Json& v, const T*& out, ReadContext& ctx, std::string& err) {
        const TypeInfo* info = ctx.registry().template Find<T>();
        if (!info) {
            err = "asset type is not registered";
            return false;
        }
        const Asset* a = ctx.ResolveAsset(v, *info, err);
        if (!err.empty()) return false;
        out = static_cast<const T*>(a);
        return true;
    }
    static void Copy(const T* const& src, const T*& dst, const CopyMap&) { dst = src; }
};

template <class V>
struct FieldTraits<std::vector<V>> {
    static bool Read(const Json& v, std::vector<V>& out, ReadContext& ctx, std::string& err) {
        if (!JsonIsArray(v)) {
            err = "expected an array";
            return false;
        }
        std::vector<V> result(JsonSize(v));
        for (size_t i = 0; i < result.size(); ++i) {
            V item{};
            if (!FieldTraits<V>::Read(JsonAt(v, i), item, ctx, err)) {
                err = "element " + std::to_string(i) + ": " + err;
                return false;
            }
            result[i] = std::move(item);
        }
        out = std::move(result);
        return true;
    }
    static void Copy(const std::vector<V>& src, std::vector<V>& dst, const CopyMap& map) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i)
            FieldTraits<V>::Copy(src[i], dst[i], map);
    }
};

// Plain records with a static Reflect(TypeBuilder<V>&), registered with AddStruct.
template <class V>
    struct FieldTraits < V,
    std::enable_if_t < std::is_class_v<V> && !std::is_base_of_v<Object, V> && requires(TypeBuilder<V> & b) {
    V::Reflect(b);
} >> {static bool Read(const Json& v, V& out, ReadContext& ctx,
                       std::string& err){const TypeInfo* info = ctx.registry().template Find<V>();
if (!info) {
    err = "record type is not registered";
    return false;
}
return ReadStruct(*info, &out, v, ctx, err);
} // namespace engine
static void Copy(const V& src, V& dst, const CopyMap& map) {
    if (const TypeInfo* info = map.registry().template Find<V>())
        info->CopyFields(&src, &dst, map);
    else
        dst = src;
}
}
;

} // namespace engine
