#pragma once
// The base of everything that lives in a world (scene objects, components, tuning records), and the
// reference that reads as null once its target has been destroyed.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

// Shared between an object and the references to it; outlives the object while references remain.
struct LifeToken {
    uint32_t refs = 1;
    bool alive = true;
};

class Object {
public:
    Object() : life_(new LifeToken) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { Kill(); }

    int GetInstanceID() const { return instanceId_; }
    bool alive() const { return life_ && life_->alive; }
    LifeToken* lifeToken() const { return life_; }

protected:
    // Marks the object dead: every reference to it reads as null from now on.
    void Kill() {
        if (!life_) return;
        life_->alive = false;
        if (--life_->refs == 0) delete life_;
        life_ = nullptr;
    }

private:
    friend class World;
    LifeToken* life_;
    int instanceId_ = 0;
};

// A reference that reads as null once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Set(p); }
    Ref(const Ref& o) : p_(o.p_), t_(o.t_) {
        if (t_) ++t_->refs;
    }
    Ref(Ref&& o) noexcept : p_(o.p_), t_(o.t_) {
        o.p_ = nullptr;
        o.t_ = nullptr;
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) { Set(o.get()); }
    ~Ref() { Release(); }
    Ref& operator=(const Ref& o) {
        if (this != &o) {
            Release();
            p_ = o.p_;
            t_ = o.t_;
            if (t_) ++t_->refs;
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            Release();
            p_ = o.p_;
            t_ = o.t_;
            o.p_ = nullptr;
            o.t_ = nullptr;
        }
        return *this;
    }
    Ref& operator=(T* p) {
        Release();
        Set(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Release();
        return *this;
    }

    T* get() const { return (t_ && t_->alive) ? p_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    // True while the reference has never been set or was set to null (not merely destroyed).
    bool unset() const { return t_ == nullptr; }

private:
    void Set(T* p) {
        if (!p) return;
        p_ = p;
        t_ = p->lifeToken();
        if (t_)
            ++t_->refs;
        else
            p_ = nullptr;
    }
    void Release() {
        if (t_ && --t_->refs == 0) delete t_;
        p_ = nullptr;
        t_ = nullptr;
    }
    T* p_ = nullptr;
    LifeToken* t_ = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) {
    return a.get() == b.get();
}
template <class T, class U>
bool operator==(const Ref<T>& a, const U* b) {
    return a.get() == b;
}
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) {
    return a.get() == nullptr;
}

} // namespace engine
