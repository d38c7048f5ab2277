#pragma once
// Behaviour components: what the game is made of. Lifecycle steps, in this order where they apply:
// Awake (on creation, once the object is first active), OnEnable, Start (just before the first Update),
// Update (every frame), LateUpdate (after every frame), OnDisable, OnDestroy.
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *go_; }
    Transform& transform() const { return go_->transform(); }
    World& world() const { return go_->world(); }
    const std::string& name() const { return go_->name; }
    bool CompareTag(std::string_view t) const { return go_->CompareTag(t); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && go_->activeInHierarchy(); }

    template <class T>
    T* GetComponent() const {
        return go_->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return go_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        return go_->GetComponentInParent<T>(includeInactive);
    }

    // Starts a frame routine on this component: it runs at once up to its first wait. It stops when the
    // object is destroyed or deactivated. On an inactive object nothing starts (a warning is logged).
    RoutineHandle StartCoroutine(Routine r);
    void StopCoroutine(RoutineHandle& h) { h.Stop(); }
    void StopAllCoroutines();

    // Lifecycle steps.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics reports (delivered to every component of the object involved).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    // Marked for destruction at the end of the frame: look-ups pass over it.
    bool destroying() const { return destroying_; }

    // The every-frame steps a component's type has of its own (the frame loop passes over the rest).
    enum FrameSteps : uint8_t { kNoSteps = 0, kUpdates = 1, kLateUpdates = 2, kAllSteps = 3 };
    using Plain = void (Component::*)();
    template <class T>
    static constexpr uint8_t FrameStepsOf() {
        // A step counts as the base's only when its name plainly names the base's (a step a type
        // hides behind an overload or makes private counts as its own).
        constexpr bool plainUpdate = requires {
            requires std::is_same_v<decltype(&T::Update), Plain>;
        };
        constexpr bool plainStart = requires {
            requires std::is_same_v<decltype(&T::Start), Plain>;
        };
        constexpr bool plainLate = requires {
            requires std::is_same_v<decltype(&T::LateUpdate), Plain>;
        };
        uint8_t s = kNoSteps;
        if (!plainUpdate || !plainStart || !plainLate)
            s |= kUpdates; // Start runs from the update pass, and late updates wait for it
        if (!plainLate) s |= kLateUpdates;
        return s;
    }
    // A new component of type T, knowing its steps.
    template <class T>
    static T* Make() {
        T* c = new T();
        c->steps_ = FrameStepsOf<T>();
        return c;
    }

private:
    friend class World;
    friend class GameObject;
    friend class RoutineScheduler;
    friend class SceneBuilder;
    GameObject* go_ = nullptr;
    int routines_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;
    bool destroying_ = false;
    size_t worldIndex_ = SIZE_MAX;
    uint8_t steps_ = kAllSteps; // a component made some other way gets every step
    size_t updateIndex_ = SIZE_MAX, lateIndex_ = SIZE_MAX;
};

// c as a T, or null. A final type has no subclasses, so its exact type decides: one comparison instead of
// a cast that walks the bases of c's type (look-ups over a whole town do this for every component). Each
// type has one type record in the program (linked statically, or, in the sanitizer build, as shared
// libraries of default visibility, whose copies of a record the loader makes one), so comparing the
// records' addresses is exact (comparing them by value spells out the two names on every miss).
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T>)
        return &typeid(*c) == &typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

// Component look-ups, defined here because they need the complete Component type.
template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(std::unique_ptr<Component>(Component::Make<T>())));
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = ComponentAs<T>(c.get()); t && !c->destroying_) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
        if (auto* t = ComponentAs<T>(c.get()); t && !c->destroying_) out.push_back(t);
}

template <class T>
T* GameObject::FindInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
        if (T* t = ch->gameObject().FindInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // The object itself is searched even when inactive if asked to include inactive ones.
    return FindInChildren<T>(includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto walk = [&](auto& self, const GameObject& o) -> void {
        if (!includeInactive && !o.activeInHierarchy_ && !o.isTemplate_) return;
        o.GetComponents<T>(out);
        for (Transform* ch : o.transform_.children())
            self(self, ch->gameObject());
    };
    walk(walk, *this);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        if (!includeInactive && !o.activeInHierarchy_ && !o.isTemplate_) continue;
        if (T* c = o.GetComponent<T>()) return c;
    }
    return nullptr;
}

} // namespace engine
