#pragma once
// Frame routines: C++20 coroutines that wait for the next frame, a number of seconds of frame time,
// a condition, or another routine.
//
//   Routine CoFade() {
//       co_await Seconds(0.5f);
//       co_await Until([this] { return done; });
//       co_await CoOther();          // runs CoOther to its end first
//       co_await NextFrame();
//   }
#include "engine/core/coroutine.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
struct RoutineTask;

// A wait condition: a small callable that is trivially copyable (it captures pointers and plain values,
// typically `this`). g++ 12 may destroy the captures of a lambda written inside a co_await expression
// twice; with trivially copyable captures that is harmless, so conditions must be of that kind.
class Condition {
public:
    Condition() = default;
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Condition>) Condition(F f) {
        static_assert(std::is_trivially_copyable_v<F>,
                      "wait conditions capture pointers and plain values only (for example [this]); read "
                      "references to other objects through members");
        static_assert(sizeof(F) <= kSize && alignof(F) <= alignof(std::max_align_t),
                      "wait condition too large");
        ::new (static_cast<void*>(buf_)) F(f);
        call_ = [](void* p) { return static_cast<bool>((*static_cast<F*>(p))()); };
    }
    bool operator()() const { return call_ && call_(buf_); }
    explicit operator bool() const { return call_ != nullptr; }

private:
    static constexpr size_t kSize = 48;
    alignas(std::max_align_t) mutable unsigned char buf_[kSize] = {};
    bool (*call_)(void*) = nullptr;
};

enum class WaitKind { None, NextFrame, Seconds, Until };

class Routine {
public:
    struct promise_type;
    using Handle = co::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        co::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        co::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine from another routine runs it to its end before the awaiting one goes on.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        co::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & { return Awaiter{h_}; }
    Awaiter operator co_await() && { return Awaiter{h_}; }

private:
    Handle h_;
};

// The scheduler's record of one started routine.
struct RoutineTask {
    Component* owner = nullptr;
    Routine::Handle root;
    co::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    double waitStart = 0;
    double waitSeconds = 0;
    long long waitFrame = 0;
    Condition condition;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
};

// A handle to a started routine; it can be tested and stopped, and outlives the routine harmlessly.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> t) : task_(std::move(t)), set_(true) {}
    // Whether a routine was ever stored here (it may have ended since).
    bool set() const { return set_; }
    bool running() const {
        auto t = task_.lock();
        return t && !t->done && !t->stopRequested;
    }
    explicit operator bool() const { return running(); }
    bool operator==(const RoutineHandle& o) const { return task_.lock() == o.task_.lock(); }
    void Stop();
    void Reset() {
        task_.reset();
        set_ = false;
    }

private:
    friend class RoutineScheduler;
    std::weak_ptr<RoutineTask> task_;
    bool set_ = false;
};

// Wait for the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait a number of seconds of frame time; resumes in the first frame whose time is at least that much later.
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait until a condition holds; it is tested once per frame, first in the next frame.
struct Until {
    Condition condition;
    template <class F>
    explicit Until(F f) : condition(f) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Wait while a condition holds.
template <class F>
Until While(F f) {
    return Until([f]() mutable { return !f(); });
}

// Wait for a routine started elsewhere to end (the handle must outlive the wait, as a member does).
inline Until WaitFor(const RoutineHandle& h) {
    const RoutineHandle* p = &h;
    return Until([p] { return !p->running(); });
}

class World;

// Runs the routines of one world.
class RoutineScheduler {
public:
    explicit RoutineScheduler(World& world) : world_(world) {}
    ~RoutineScheduler();
    RoutineHandle Start(Component* owner, Routine r);
    // Resumes the routines whose waits are over; routines started meanwhile wait for the next frame.
    void ResumeDue();
    void StopAll(Component* owner);
    void Stop(const std::shared_ptr<RoutineTask>& t);
    size_t count() const { return tasks_.size(); }
    World& world() const { return world_; }

private:
    void Run(const std::shared_ptr<RoutineTask>& t);
    void Finish(const std::shared_ptr<RoutineTask>& t);
    bool Due(const RoutineTask& t) const;
    World& world_;
    std::vector<std::shared_ptr<RoutineTask>> tasks_;
};

} // namespace engine
