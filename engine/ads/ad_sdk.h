#pragma once
// The advertising platform: interstitial and rewarded advertisements with their events. The game talks
// to it through this interface; SimulatedAdSdk stands in for a network SDK on this platform.
//
// As with real advertising SDKs, events may be raised on the SDK's own thread, at the same time as a
// frame: handlers must only touch thread-safe state.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AdSdk;

enum class AdKind { Interstitial, Rewarded };

struct AdRequest {}; // a default request: no keywords, extras or targeting

struct AdReward {
    std::string type;
    double amount = 0;
};

// One advertisement. Handlers are called with the advertisement itself as the sender. Set them before
// LoadAd; they are not changed afterwards.
class AdObject {
public:
    virtual ~AdObject() = default;
    std::function<void(AdObject&)> onLoaded;
    std::function<void(AdObject&)> onOpening;
    std::function<void(AdObject&)> onClosed;
    std::function<void(AdObject&, const std::string& error)> onFailedToLoad;
    std::function<void(AdObject&, const std::string& error)> onFailedToShow;
    std::function<void(AdObject&, const AdReward&)> onUserEarnedReward; // rewarded advertisements only

    virtual AdKind kind() const = 0;
    virtual const std::string& unitId() const = 0;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // Releases the advertisement: it raises no more events.
    virtual void Destroy() = 0;
    virtual AdSdk& sdk() const = 0;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;
    virtual void SetTestDeviceIds(std::vector<std::string> ids) = 0;
    // done runs once when initialisation is complete.
    virtual void Initialize(std::function<void()> done) = 0;
    virtual std::shared_ptr<AdObject> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::shared_ptr<AdObject> CreateRewarded(const std::string& unitId) = 0;
};

} // namespace engine
