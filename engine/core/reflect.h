#pragma once
// Reflection of public fields, so that scene files can set them by name and copies can duplicate them.
// A type registers its fields once, in its own file:
//
//   void CharacterStats::Reflect(engine::TypeBuilder<CharacterStats>& t) {
//       t.Field("money", &CharacterStats::money).Field("truck", &CharacterStats::truck);
//   }
//
// and the game adds it to the registry with registry.AddComponent<CharacterStats>("CharacterStats").
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/quaternion.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Component;
class GameObject;
class TypeRegistry;
struct TypeInfo;
using Json = nlohmann::json;

// Read-only shared records (tuning data) loaded from content files.
class Asset : public Object {
public:
    std::string assetName;
};

// What field readers need from the loader: references resolved within the file being loaded.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // {"ref": "Root/Child"} or {"template": "Name"}; null for a JSON null. Sets err on failure.
    virtual GameObject* ResolveObject(const Json& v, std::string& err) = 0;
    // {"asset": "folder/name"}: a shared read-only record of the given type.
    virtual const Asset* ResolveAsset(const Json& v, const TypeInfo& expected, std::string& err) = 0;
    virtual const TypeRegistry& registry() const = 0;
    // A value that was read but brought into the range the game plays with: what, beginning with the
    // field's name ("goalScore: 3000000000 is outside 1..100000; 100000 is used"). The loader logs it as an
    // error naming the file and the object.
    virtual void Report(const std::string& what) = 0;
};

// Maps originals to their copies while an object tree is duplicated. A copy adds every pair first and
// then looks them up, so the pairs are kept in one list, sorted at the first look-up after an add (a
// pooled item's tree has a few dozen; a hash map made a node for each).
class CopyMap {
public:
    explicit CopyMap(const TypeRegistry& reg) : registry_(reg) {}
    void Add(const Object* original, Object* copy) {
        pairs_.push_back({original, copy});
        sorted_ = false;
    }
    template <class T>
    T* Map(T* original) const {
        if (!original) return nullptr;
        Object* copy = Find(static_cast<const Object*>(original));
        return copy ? static_cast<T*>(copy) : original;
    }
    const TypeRegistry& registry() const { return registry_; }

private:
    struct Pair {
        const Object* original;
        Object* copy;
    };
    // The copy of original (the last one added for it), or null.
    Object* Find(const Object* original) const;

    const TypeRegistry& registry_;
    mutable std::vector<Pair> pairs_;
    mutable bool sorted_ = true;
};

inline Object* CopyMap::Find(const Object* original) const {
    const auto before = [](const Pair& a, const Pair& b) {
        return std::less<const Object*>()(a.original, b.original);
    };
    if (!sorted_) {
        // Stable: of two pairs for one original, the one added last stays last, and is the one found.
        std::stable_sort(pairs_.begin(), pairs_.end(), before);
        sorted_ = true;
    }
    auto it = std::upper_bound(pairs_.begin(), pairs_.end(), Pair{original, nullptr}, before);
    if (it == pairs_.begin() || std::prev(it)->original != original) return nullptr;
    return std::prev(it)->copy;
}

template <class E>
struct EnumEntry {
    const char* name;
    E value;
};

// Per value type: how to read it from a scene file and how to copy it. Specialised below.
template <class V, class Enable = void>
struct FieldTraits;

struct FieldBase {
    std::string name;
    // Numbers the game can play (int and float fields): a value read outside [min, max] is brought to
    // the nearer end and reported. Set with TypeBuilder::Range.
    bool bounded = false;
    double min = 0, max = 0;
    virtual ~FieldBase() = default;
    // owner points at the class that declares the field.
    virtual bool Read(void* owner, const Json& v, ReadContext& ctx, std::string& err) const = 0;
    virtual void Copy(const void* src, void* dst, const CopyMap& map) const = 0;
};

struct FieldEntry {
    std::shared_ptr<const FieldBase> field;
    // Turns a pointer to the reflected object into a pointer to the field's declaring class.
    std::function<void*(void*)> toOwner;
};

enum class TypeKind { Component, Asset, Struct };

// Public operations that scene files bind by name (button clicks, toggle changes): no argument or one
// bool, int, float or string.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;
enum class MethodArgKind { None, Bool, Int, Float, String };

struct MethodInfo {
    std::string name;
    MethodArgKind arg = MethodArgKind::None;
    // self points at an object of the reflected type; an argument of another kind is converted.
    std::function<void(void* self, const MethodArg& arg)> invoke;
};

template <class A>
A MethodArgAs(const MethodArg& a) {
    if (const A* v = std::get_if<A>(&a)) return *v;
    if constexpr (std::is_arithmetic_v<A>) {
        if (auto* b = std::get_if<bool>(&a)) return static_cast<A>(*b);
        if (auto* i = std::get_if<int>(&a)) return static_cast<A>(*i);
        if (auto* f = std::get_if<float>(&a)) return static_cast<A>(*f);
    }
    return A{};
}

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Component;
    std::type_index type = typeid(void);
    std::function<Component*()> createComponent;
    std::function<Asset*()> createAsset;
    // Tests whether an object is of this type (or derives from it).
    std::function<bool(const Object*)> isInstance;
    // Turns an object of this type (seen as its Object base) into the pointer the field entries expect.
    void* (*self)(Object*) = nullptr;
    std::vector<FieldEntry> fields;
    std::vector<MethodInfo> methods;

    const MethodInfo* FindMethod(std::string_view n) const {
        for (auto& m : methods)
            if (m.name == n) return &m;
        return nullptr;
    }
    const FieldEntry* FindField(std::string_view n) const {
        for (auto& f : fields)
            if (f.field->name == n) return &f;
        return nullptr;
    }
    // Copies every reflected field of src into dst (both of this type).
    void CopyObjectFields(const Object* src, Object* dst, const CopyMap& map) const {
        CopyFields(self(const_cast<Object*>(src)), self(dst), map);
    }
    void CopyFields(const void* src, void* dst, const CopyMap& map) const {
        for (auto& f : fields)
            f.field->Copy(f.toOwner(const_cast<void*>(src)), f.toOwner(dst), map);
    }
};

// A number as content would write it (3000000000, 2.5, 1e+30).
std::string NumberText(double v);

template <class C, class V>
struct MemberField final : FieldBase {
    V C::*member;
    bool Read(void* owner, const Json& v, ReadContext& ctx, std::string& err) const override {
        V& out = static_cast<C*>(owner)->*member;
        if (!FieldTraits<V>::Read(v, out, ctx, err)) return false;
        if constexpr (std::is_same_v<V, int> || std::is_same_v<V, float>) {
            if (bounded && !(out >= static_cast<V>(min) && out <= static_cast<V>(max))) {
                const V was = out;
                out = was < static_cast<V>(min) ? static_cast<V>(min) : static_cast<V>(max);
                ctx.Report(name + ": " + NumberText(was) + " is outside " + NumberText(static_cast<V>(min)) +
                           ".." + NumberText(static_cast<V>(max)) + "; " + NumberText(out) + " is used");
            }
        }
        return true;
    }
    void Copy(const void* src, void* dst, const CopyMap& map) const override {
        FieldTraits<V>::Copy(static_cast<const C*>(src)->*member, static_cast<C*>(dst)->*member, map);
    }
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info, const TypeRegistry& reg) : info_(info), reg_(reg) {}

    // A field declared in T or one of its bases.
    template <class C, class V>
    TypeBuilder& Field(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field of another class");
        auto f = std::make_shared<MemberField<C, V>>();
        f->name = name;
        f->member = member;
        last_ = f.get();
        info_.fields.push_back({f, [](void* p) -> void* { return static_cast<C*>(static_cast<T*>(p)); }});
        return *this;
    }
    // The range of the last field added (int or float) that the game can play; a value outside is read
    // as the nearer end, with a report: t.Field("goalScore", &Stage::goalScore).Range(1, kMaxGoalScore).
    TypeBuilder& Range(double min, double max) {
        if (last_) {
            last_->bounded = true;
            last_->min = min;
            last_->max = max;
        }
        return *this;
    }
    // A public operation of T or one of its bases, callable by name: void f() or void f(one argument).
    template <class C, class... A>
    TypeBuilder& Method(const char* name, void (C::*method)(A...)) {
        static_assert(std::is_base_of_v<C, T>, "operation of another class");
        static_assert(sizeof...(A) <= 1, "bindable operations take at most one argument");
        MethodInfo m;
        m.name = name;
        if constexpr (sizeof...(A) == 1) m.arg = KindOf<std::decay_t<A>...>();
        m.invoke = [method](void* p, const MethodArg& a) {
            C* self = static_cast<C*>(static_cast<T*>(p));
            if constexpr (sizeof...(A) == 0)
                (self->*method)();
            else
                (self->*method)(MethodArgAs<std::decay_t<A>...>(a));
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    // Takes over the fields (and bindable operations) of an already registered base class.
    template <class B>
    TypeBuilder& Base();

private:
    template <class A>
    static constexpr MethodArgKind KindOf() {
        if constexpr (std::is_same_v<A, bool>)
            return MethodArgKind::Bool;
        else if constexpr (std::is_same_v<A, int>)
            return MethodArgKind::Int;
        else if constexpr (std::is_same_v<A, float>)
            return MethodArgKind::Float;
        else {
            static_assert(std::is_same_v<A, std::string>, "bindable arguments: bool, int, float or string");
            return MethodArgKind::String;
        }
    }
    TypeInfo& info_;
    const TypeRegistry& reg_;
    FieldBase* last_ = nullptr;
};

class TypeRegistry {
public:
    template <class T>
    TypeInfo& AddComponent(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo& info = Add<T>(name, TypeKind::Component);
        info.createComponent = [] { return static_cast<Component*>(T::template Make<T>()); };
        return info;
    }
    template <class T>
    TypeInfo& AddAsset(const std::string& name) {
        static_assert(std::is_base_of_v<Asset, T>);
        TypeInfo& info = Add<T>(name, TypeKind::Asset);
        info.createAsset = [] { return static_cast<Asset*>(new T()); };
        return info;
    }
    template <class T>
    TypeInfo& AddStruct(const std::string& name) {
        return Add<T>(name, TypeKind::Struct);
    }

    const TypeInfo* Find(std::string_view name) const {
        auto it = byName_.find(std::string(name));
        return it == byName_.end() ? nullptr : it->second;
    }
    const TypeInfo* Find(std::type_index t) const {
        auto it = byType_.find(t);
        return it == byType_.end() ? nullptr : it->second;
    }
    // By the type's record itself: its address first (no hashing of the type's name, as a type_index
    // does), then, for a record the registration did not see (another copy of it), by the type.
    const TypeInfo* Find(const std::type_info& t) const {
        auto it = byRecord_.find(&t);
        return it != byRecord_.end() ? it->second : Find(std::type_index(t));
    }
    template <class T>
    const TypeInfo* Find() const {
        return Find(typeid(T));
    }
    // The registered type of an object's dynamic type, or null.
    const TypeInfo* TypeOf(const Object& o) const { return Find(typeid(o)); }
    // A readable name for T in messages, registered or not.
    template <class T>
    std::string NameOf() const {
        const TypeInfo* i = Find<T>();
        return i ? i->name : std::string(typeid(T).name());
    }

private:
    template <class T>
    TypeInfo& Add(const std::string& name, TypeKind kind) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->kind = kind;
        info->type = std::type_index(typeid(T));
        if constexpr (std::is_base_of_v<Object, T>) {
            info->isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
            info->self = [](Object* o) -> void* { return static_cast<T*>(o); };
        }
        TypeInfo& ref = *info;
        byName_[name] = info.get();
        byType_[info->type] = info.get();
        byRecord_[&typeid(T)] = info.get();
        types_.push_back(std::move(info));
        if constexpr (requires(TypeBuilder<T> & b) { T::Reflect(b); }) {
            TypeBuilder<T> b(ref, *this);
            T::Reflect(b);
        }
        return ref;
    }
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<const std::type_info*, TypeInfo*> byRecord_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo* base = reg_.template Find<B>();
    if (!base) return *this; // an unregistered base has nothing to take over
    for (const FieldEntry& f : base->fields) {
        // The base's adjustment expects a B*: convert the T* first.
        info_.fields.push_back({f.field, [up = f.toOwner](void* p) -> void* {
                                    return up(static_cast<B*>(static_cast<T*>(p)));
                                }});
    }
    return *this;
}

} // namespace engine
