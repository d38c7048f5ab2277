#pragma once
// The three advertisement flags of a game manager. The advertising platform sets them from its own
// thread, so they are atomic and shared: a late event for a manager that is already gone lands in its
// flags and harms nobody.
#include <atomic>
#include <memory>

namespace engine {
class Log;
}

namespace game {

struct AdFlags {
    std::atomic<bool> isInterstitialAdEnd{false};
    std::atomic<bool> isRewardAdEnd{false};
    std::atomic<bool> isRewardAdRewarded{false};
    engine::Log* log = nullptr; // where the ad service's debug lines go
};

} // namespace game
