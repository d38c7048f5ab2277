#pragma once
// An advertising SDK that serves house advertisements. Like a network SDK it initialises and loads on
// its own thread after a latency and raises every event from that thread.
//
// Two clocks: on the wall clock (a real window) latencies are real time and events arrive whenever they
// are due; on the game clock (headless runs) latencies count game time, and AdvanceGameTime hands each
// due event to the SDK's thread and waits until it has been raised, so one seed replays one outcome.
#include "engine/ads/ad_sdk.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

enum class AdFill { Always, Never, FailToLoad, FailToShow };
enum class AdViewer { WatchToEnd, CloseEarly, User };
enum class AdClock { Wall, Game };

struct AdSettings {
    AdFill fill = AdFill::Always;
    AdViewer viewer = AdViewer::WatchToEnd; // what the simulated viewer does (User: a person closes it)
    AdClock clock = AdClock::Game;
    float latency = 0.3f;             // seconds to initialise and to load each advertisement
    float interstitialSeconds = 5.0f; // an interstitial can be closed after this long
    float rewardedSeconds = 5.0f;     // a rewarded advertisement earns its reward when this countdown ends
    float closeEarlySeconds = 1.0f;   // when the viewer closes early

    // Reads "fill=never,latency=0.5,viewer=close-early,clock=wall,interstitial=5,rewarded=8"; false with
    // err set on a bad entry (the settings keep their earlier values).
    bool Parse(const std::string& text, std::string& err);
};

class SimulatedAdSdk final : public AdSdk {
public:
    explicit SimulatedAdSdk(AdSettings settings = {});
    ~SimulatedAdSdk() override;

    void SetTestDeviceIds(std::vector<std::string> ids) override;
    void Initialize(std::function<void()> done) override;
    std::shared_ptr<AdObject> CreateInterstitial(const std::string& unitId) override;
    std::shared_ptr<AdObject> CreateRewarded(const std::string& unitId) override;

    // Game clock: advances the SDK's time and returns once every event due by then has been raised.
    void AdvanceGameTime(double dt);

    // What a shell draws: the advertisement on screen (none: nullptr), how long it has shown, and
    // whether the viewer may close it now.
    struct Showing {
        AdKind kind = AdKind::Interstitial;
        double elapsed = 0;
        double length = 0;
        bool closable = false;
    };
    bool showing(Showing* out = nullptr) const;
    // The person in front of the screen closes the advertisement (a rewarded one before its countdown
    // ends earns nothing). Ignored while it cannot be closed yet.
    void CloseShowing();

    const AdSettings& settings() const { return settings_; }
    // Whether loads get an advertisement from now on (an outage begins or ends); loads under way when
    // it changes end the new way.
    void SetFill(AdFill fill);
    std::vector<std::string> testDevices() const;
    int loadsStarted() const;
    int shown() const;

    class Ad;

private:
    friend class Ad;
    struct Task {
        double due;
        long long order;
        std::function<void()> run;
    };
    double Now() const; // SDK time (needs mu_)
    void Schedule(double delay, std::function<void()> run);
    void Worker();
    void StartShow(const std::shared_ptr<Ad>& ad);
    void FinishShow(const std::shared_ptr<Ad>& ad, bool rewarded);

    AdSettings settings_;
    mutable std::mutex mu_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> tasks_;
    long long order_ = 0;
    bool stop_ = false;
    bool running_ = false;   // the worker is raising an event
    bool advancing_ = false; // game clock: the frame loop waits while due events are raised
    double gameTime_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::vector<std::string> testDevices_;
    std::vector<std::weak_ptr<Ad>> ads_;
    std::weak_ptr<Ad> showing_;
    double showStart_ = 0;
    int loadsStarted_ = 0;
    int shown_ = 0;
    std::thread thread_;
};

} // namespace engine
