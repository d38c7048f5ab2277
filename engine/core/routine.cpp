/*
 * Runs coroutines in step with the world's frames. Start takes over a routine's handle and runs it
 * to its first wait; a wait records in the task the innermost suspended handle and what it waits
 * for. ResumeDue asks Due about the recorded waits and resumes those handles through Run. Nested
 * routines share the task of the routine awaiting them, and Finish frees the root's frame.
 */
#include "engine/core/routine.h"

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

co::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) return p.continuation; // a nested routine hands back to the one awaiting it
    // Without a continuation this is the root routine. Its frame stays suspended here, and the
    // no-op handle returns control to Run, which sees done and frees it.
    if (p.task) p.task->done = true;
    return co::noop_coroutine();
}

co::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    // The child's waits must land in the same task, or the scheduler would not know which handle
    // to resume. Returning the child starts it at once, within the same resume.
    child.promise().task = parent.promise().task;
    child.promise().continuation = parent;
    return child;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineTask* t = h.promise().task;
    t->leaf = h;
    t->wait = WaitKind::NextFrame;
    t->waitFrame = t->owner->world().frameCount();
}

void Seconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineTask* t = h.promise().task;
    t->leaf = h;
    t->wait = WaitKind::Seconds;
    t->waitFrame = t->owner->world().frameCount();
    t->waitStart = t->owner->world().time();
    t->waitSeconds = seconds;
}

void Until::await_suspend(Routine::Handle h) noexcept {
    RoutineTask* t = h.promise().task;
    t->leaf = h;
    t->wait = WaitKind::Until;
    t->waitFrame = t->owner->world().frameCount();
    t->condition = condition;
}

void RoutineHandle::Stop() {
    if (auto t = task_.lock()) {
        if (t->owner && !t->done) t->owner->world().routines().Stop(t);
    }
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& t : tasks_)
        if (t->root) {
            t->root.destroy();
            t->root = {};
        }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine r) {
    if (!r.valid()) return {};
    auto t = std::make_shared<RoutineTask>();
    t->owner = owner;
    t->root = r.release();
    t->root.promise().task = t.get();
    t->leaf = t->root;
    tasks_.push_back(t);
    owner->routines_++;
    RoutineHandle h{t};
    Run(t); // a routine runs at once up to its first wait
    return h;
}

void RoutineScheduler::Run(const std::shared_ptr<RoutineTask>& t) {
    t->wait = WaitKind::None;
    t->running = true;
    t->leaf.resume();
    t->running = false;
    if (t->done || t->stopRequested) Finish(t);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineTask>& t) {
    if (t->running) {
        // Stopped from inside itself: the frame is freed once it has suspended.
        t->stopRequested = true;
        return;
    }
    if (t->root) {
        t->root.destroy();
        // The empty root marks the frame as freed, so the owner's count drops once per task.
        t->root = {};
        if (t->owner) t->owner->routines_--;
    }
    t->done = true;
    t->condition = Condition();
    auto it = std::find(tasks_.begin(), tasks_.end(), t);
    if (it != tasks_.end()) tasks_.erase(it);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineTask>& t) {
    if (t->done) return;
    if (t->running) {
        t->stopRequested = true;
        return;
    }
    Finish(t);
}

void RoutineScheduler::StopAll(Component* owner) {
    if (owner->routines_ == 0) return;
    // Stop can erase from tasks_ through Finish, which would break a loop over it.
    std::vector<std::shared_ptr<RoutineTask>> mine;
    for (auto& t : tasks_)
        if (t->owner == owner) mine.push_back(t);
    for (auto& t : mine)
        Stop(t);
}

bool RoutineScheduler::Due(const RoutineTask& t) const {
    long long frame = world_.frameCount();
    // A wait set in this frame is not due in it, so a condition that already holds, or Seconds(0),
    // still costs one frame.
    if (frame <= t.waitFrame) return false;
    switch (t.wait) {
    case WaitKind::NextFrame:
        return true;
    case WaitKind::Seconds:
        // A small tolerance keeps sums of frame times (1/60 thirty times) from missing their frame.
        return world_.time() - t.waitStart >= t.waitSeconds - 1e-6;
    case WaitKind::Until:
        return t.condition && t.condition();
    case WaitKind::None:
        return false;
    }
    return false;
}

void RoutineScheduler::ResumeDue() {
    // Routines started while resuming wait for the next frame; work on a snapshot.
    std::vector<std::shared_ptr<RoutineTask>> snapshot = tasks_;
    for (auto& t : snapshot) {
        // An earlier routine in the snapshot may have stopped this one, which leaves its root
        // empty.
        if (t->done || t->stopRequested || !t->root) continue;
        if (!t->owner->gameObject().activeInHierarchy()) continue; // disabled components keep their routines
        if (Due(*t)) Run(t);
    }
}

} // namespace engine
