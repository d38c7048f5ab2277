#pragma once
// A shared object that one thread replaces while others read it: readers get a complete object (or
// none), never a torn one. A plain lock keeps it simple and visible to the thread checker.
#include <memory>
#include <mutex>
#include <utility>

namespace engine {

template <class T>
class SharedSlot {
public:
    std::shared_ptr<T> load() const {
        std::lock_guard<std::mutex> hold(mu_);
        return value_;
    }
    void store(std::shared_ptr<T> v) {
        std::shared_ptr<T> old;
        {
            std::lock_guard<std::mutex> hold(mu_);
            old = std::exchange(value_, std::move(v));
        } // the old object is released outside the lock
    }
    std::shared_ptr<T> exchange(std::shared_ptr<T> v) {
        std::lock_guard<std::mutex> hold(mu_);
        return std::exchange(value_, std::move(v));
    }

private:
    mutable std::mutex mu_;
    std::shared_ptr<T> value_;
};

} // namespace engine
