/*
 * Plays an advertising network with a queue of timed tasks. Loading, showing and closing put tasks
 * into tasks_, and one thread takes them out and raises the handlers: Worker, or the frame loop
 * itself in a web build. mu_ guards the queue and each advertisement's state; it is not recursive,
 * so handlers run with it released, while Now, Schedule and StartShow expect the caller to hold
 * it. Tasks keep only weak references to advertisements, so one that its owner drops falls silent.
 * The SDK must outlive calls on its advertisements, since they lock its mutex.
 */
#include "engine/ads/simulated_ad_sdk.h"

#include "engine/core/from_chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

// ---- settings --------------------------------------------------------------------------------

bool AdSettings::Parse(const std::string& text, std::string& err) {
    // Entries are read into a copy that replaces the settings only at the end, so one bad entry
    // leaves them all as they were. Keys not named keep their current value, and of a repeated key
    // the last one wins.
    AdSettings s = *this;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        // One past the end stops the loop after the last entry. A trailing comma still gives one
        // more, empty entry, which is skipped.
        pos = comma == std::string::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) continue;
        size_t eq = item.find('=');
        if (eq == std::string::npos) {
            err = "advertisement setting \"" + item + "\" is not key=value";
            return false;
        }
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        auto number = [&](float& out) {
            float v = 0;
            auto r = engine::FromChars(value.data(), value.data() + value.size(), v);
            // The whole value has to be the number, so "5s" is refused, as are negative and
            // non-finite values; zero is allowed.
            if (r.ec != std::errc() || r.ptr != value.data() + value.size() || !std::isfinite(v) || v < 0) {
                err = "advertisement setting " + key + ": \"" + value + "\" is not a number of seconds";
                return false;
            }
            out = v;
            return true;
        };
        if (key == "fill") {
            if (value == "always")
                s.fill = AdFill::Always;
            else if (value == "never")
                s.fill = AdFill::Never;
            else if (value == "fail-to-load")
                s.fill = AdFill::FailToLoad;
            else if (value == "fail-to-show")
                s.fill = AdFill::FailToShow;
            else {
                err = "advertisement fill \"" + value + "\": use always, never, fail-to-load or fail-to-show";
                return false;
            }
        } else if (key == "viewer") {
            if (value == "watch")
                s.viewer = AdViewer::WatchToEnd;
            else if (value == "close-early")
                s.viewer = AdViewer::CloseEarly;
            else if (value == "user")
                s.viewer = AdViewer::User;
            else {
                err = "advertisement viewer \"" + value + "\": use watch, close-early or user";
                return false;
            }
        } else if (key == "clock") {
            if (value == "wall")
                s.clock = AdClock::Wall;
            else if (value == "game")
                s.clock = AdClock::Game;
            else {
                err = "advertisement clock \"" + value + "\": use wall or game";
                return false;
            }
        } else if (key == "latency") {
            if (!number(s.latency)) return false;
        } else if (key == "interstitial") {
            if (!number(s.interstitialSeconds)) return false;
        } else if (key == "rewarded") {
            if (!number(s.rewardedSeconds)) return false;
        } else if (key == "close-early-after") {
            if (!number(s.closeEarlySeconds)) return false;
        } else {
            err = "unknown advertisement setting \"" + key + "\"";
            return false;
        }
    }
    *this = s;
    return true;
}

// ---- one advertisement -----------------------------------------------------------------------

class SimulatedAdSdk::Ad final : public AdObject, public std::enable_shared_from_this<Ad> {
public:
    // The usual path is Idle, Loading, Loaded, Showing, Closed. Failed may be loaded again; Closed
    // and Destroyed may not, so tasks left over from an ended show can't act on a later one. Read
    // and written with the SDK's mu_ held.
    enum class State { Idle, Loading, Loaded, Failed, Showing, Closed, Destroyed };
    Ad(SimulatedAdSdk& sdk, AdKind kind, std::string id) : sdk_(sdk), kind_(kind), id_(std::move(id)) {}

    AdKind kind() const override { return kind_; }
    const std::string& unitId() const override { return id_; }
    AdSdk& sdk() const override { return sdk_; }

    void LoadAd(const AdRequest&) override {
        std::lock_guard<std::mutex> hold(sdk_.mu_);
        if (state != State::Idle && state != State::Failed) return;
        state = State::Loading;
        sdk_.loadsStarted_++;
        std::weak_ptr<Ad> self = weak_from_this();
        sdk_.Schedule(sdk_.settings_.latency, [self] {
            auto a = self.lock();
            if (!a) return;
            std::string error;
            {
                std::lock_guard<std::mutex> hold(a->sdk_.mu_);
                // Destroy may have come during the latency; then neither load event is raised.
                if (a->state != State::Loading) return;
                AdFill fill = a->sdk_.settings_.fill;
                // FailToShow counts as filled here: the load succeeds and StartShow does the
                // refusing.
                if (fill == AdFill::Never)
                    error = "No fill";
                else if (fill == AdFill::FailToLoad)
                    error = "Network error";
                a->state = error.empty() ? State::Loaded : State::Failed;
            }
            if (error.empty()) {
                if (a->onLoaded) a->onLoaded(*a);
            } else if (a->onFailedToLoad) {
                a->onFailedToLoad(*a, error);
            }
        });
    }

    bool IsLoaded() const override {
        std::lock_guard<std::mutex> hold(sdk_.mu_);
        return state == State::Loaded;
    }

    void Show() override {
        std::lock_guard<std::mutex> hold(sdk_.mu_);
        // A call before the load has finished, or after the show has begun, is dropped without an
        // event.
        if (state != State::Loaded) return;
        sdk_.StartShow(shared_from_this());
    }

    void Destroy() override {
        std::lock_guard<std::mutex> hold(sdk_.mu_);
        state = State::Destroyed;
        // Frees the screen at once, so another advertisement can be shown. The close task still
        // queued finds the state changed and raises no onClosed.
        if (sdk_.showing_.lock().get() == this) sdk_.showing_.reset();
    }

    // Raises an event unless the advertisement was destroyed meanwhile (called on the SDK's thread).
    template <class F>
    void Raise(F&& f) {
        {
            std::lock_guard<std::mutex> hold(sdk_.mu_);
            if (state == State::Destroyed) return;
        }
        f();
    }

    State state = State::Idle;
    bool rewarded = false;

private:
    SimulatedAdSdk& sdk_;
    AdKind kind_;
    std::string id_;
};

// ---- the SDK ---------------------------------------------------------------------------------

SimulatedAdSdk::SimulatedAdSdk(AdSettings settings)
    : settings_(settings), start_(std::chrono::steady_clock::now()) {
#ifndef __EMSCRIPTEN__
    // Started in the body, once every member the worker uses has been constructed.
    thread_ = std::thread([this] { Worker(); });
#endif
}

SimulatedAdSdk::~SimulatedAdSdk() {
    {
        std::lock_guard<std::mutex> hold(mu_);
        // Set under mu_ so that the worker can't miss it between its check and its wait. Tasks
        // still queued are dropped; a handler already running is waited for by the join.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

double SimulatedAdSdk::Now() const {
    // Game time moves only in AdvanceGameTime, wall time counts from construction; both are in
    // seconds, the unit of Task::due.
    if (settings_.clock == AdClock::Game) return gameTime_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Needs mu_ held. Keeps the queue sorted by due time, and tasks due together in the order they
// were scheduled: with a reward and a close both due at 5.0, the reward scheduled first is raised
// first. The wake-up lets a worker sleeping towards a later task see a new, earlier front.
void SimulatedAdSdk::Schedule(double delay, std::function<void()> run) {
    Task t{Now() + std::max(0.0, delay), order_++, std::move(run)};
    auto at = std::upper_bound(tasks_.begin(), tasks_.end(), t, [](const Task& a, const Task& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    tasks_.insert(at, std::move(t));
    wake_.notify_all();
}

// Raises due tasks one at a time, so events never overlap. After every wait the loop starts again
// from the top, because a wake-up may mean a stop, a new front task, advanced game time or nothing
// at all.
void SimulatedAdSdk::Worker() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        if (stop_) return;
        // On the game clock events are raised only while the frame loop waits for them.
        bool mayRun = settings_.clock == AdClock::Wall || advancing_;
        if (!mayRun || tasks_.empty() || tasks_.front().due > Now()) {
            if (settings_.clock == AdClock::Wall && !tasks_.empty()) {
                auto when = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(tasks_.front().due));
                wake_.wait_until(lock, when);
            } else {
                // Tells AdvanceGameTime that nothing more is due; it checks the queue itself
                // before going on.
                idle_.notify_all();
                wake_.wait(lock);
            }
            continue;
        }
        Task t = std::move(tasks_.front());
        tasks_.pop_front();
        // Marks the gap in which the queue may look finished although the handler can still
        // schedule more.
        running_ = true;
        lock.unlock();
        t.run(); // handlers run without the lock: they call back into the SDK
        lock.lock();
        running_ = false;
    }
}

void SimulatedAdSdk::AdvanceGameTime(double dt) {
#ifdef __EMSCRIPTEN__
    // A web page has one thread: the frame loop raises the due events itself, on either clock.
    std::unique_lock<std::mutex> lock(mu_);
    if (settings_.clock == AdClock::Game) gameTime_ += std::max(0.0, dt);
    while (!stop_ && !tasks_.empty() && tasks_.front().due <= Now()) {
        Task t = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        t.run();
        lock.lock();
    }
#else
    // The clock is fixed at construction, so it can be read without the lock. On the wall clock
    // the worker keeps time by itself.
    if (settings_.clock != AdClock::Game) return;
    std::unique_lock<std::mutex> lock(mu_);
    gameTime_ += std::max(0.0, dt);
    // Most frames nothing is due: leave the SDK's thread asleep.
    if (!running_ && (tasks_.empty() || tasks_.front().due > gameTime_)) return;
    advancing_ = true;
    wake_.notify_all();
    // Wait until the SDK's thread has raised everything due by now (including what those events
    // scheduled for now).
    idle_.wait(lock, [this] { return !running_ && (tasks_.empty() || tasks_.front().due > gameTime_); });
    advancing_ = false;
#endif
}

void SimulatedAdSdk::SetTestDeviceIds(std::vector<std::string> ids) {
    std::lock_guard<std::mutex> hold(mu_);
    testDevices_ = std::move(ids);
}

std::vector<std::string> SimulatedAdSdk::testDevices() const {
    std::lock_guard<std::mutex> hold(mu_);
    return testDevices_;
}

void SimulatedAdSdk::SetFill(AdFill fill) {
    std::lock_guard<std::mutex> hold(mu_);
    settings_.fill = fill;
}

int SimulatedAdSdk::loadsStarted() const {
    std::lock_guard<std::mutex> hold(mu_);
    return loadsStarted_;
}

int SimulatedAdSdk::shown() const {
    std::lock_guard<std::mutex> hold(mu_);
    return shown_;
}

void SimulatedAdSdk::Initialize(std::function<void()> done) {
    std::lock_guard<std::mutex> hold(mu_);
    Schedule(settings_.latency, [done = std::move(done)] {
        if (done) done();
    });
}

std::shared_ptr<AdObject> SimulatedAdSdk::CreateInterstitial(const std::string& unitId) {
    auto a = std::make_shared<Ad>(*this, AdKind::Interstitial, unitId);
    std::lock_guard<std::mutex> hold(mu_);
    ads_.push_back(a);
    // The list doesn't keep advertisements alive, the caller's pointer does; clearing out expired
    // entries at each creation keeps it from growing without end.
    std::erase_if(ads_, [](auto& w) { return w.expired(); });
    return a;
}

std::shared_ptr<AdObject> SimulatedAdSdk::CreateRewarded(const std::string& unitId) {
    auto a = std::make_shared<Ad>(*this, AdKind::Rewarded, unitId);
    std::lock_guard<std::mutex> hold(mu_);
    ads_.push_back(a);
    std::erase_if(ads_, [](auto& w) { return w.expired(); });
    return a;
}

void SimulatedAdSdk::StartShow(const std::shared_ptr<Ad>& ad) {
    // Called with mu_ held.
    std::weak_ptr<Ad> w = ad;
    // Refused while another advertisement is on screen. The refused one stays Loaded, so Show may
    // be tried again. The event is queued because mu_ is held here and handlers must run without
    // it.
    if (settings_.fill == AdFill::FailToShow || !showing_.expired()) {
        Schedule(0, [w] {
            if (auto a = w.lock())
                a->Raise([&] {
                    if (a->onFailedToShow) a->onFailedToShow(*a, "The advertisement could not be shown");
                });
        });
        return;
    }
    ad->state = Ad::State::Showing;
    ad->rewarded = false;
    showing_ = ad;
    showStart_ = Now();
    shown_++;
    // Scheduled before the reward and the close, so onOpening comes first even when the length is
    // 0.
    Schedule(0, [w] {
        if (auto a = w.lock())
            a->Raise([&] {
                if (a->onOpening) a->onOpening(*a);
            });
    });
    const bool rewardedKind = ad->kind() == AdKind::Rewarded;
    const double length = rewardedKind ? settings_.rewardedSeconds : settings_.interstitialSeconds;
    if (rewardedKind) {
        // The countdown's end earns the reward (unless the viewer closed it before).
        Schedule(length, [this, w] {
            auto a = w.lock();
            if (!a) return;
            {
                std::lock_guard<std::mutex> hold(mu_);
                // A viewer who closes at 2 of 5 seconds leaves this task queued; at 5 it finds the
                // state Closed and gives no reward.
                if (a->state != Ad::State::Showing || a->rewarded) return;
                a->rewarded = true;
            }
            a->Raise([&] {
                if (a->onUserEarnedReward) a->onUserEarnedReward(*a, AdReward{"Diamonds", 1});
            });
        });
    }
    // With a person watching no close is scheduled: the advertisement stays up, even past its
    // length, until CloseShowing or Destroy.
    if (settings_.viewer == AdViewer::User) return;
    // Closing early at 1 of 5 seconds comes before the reward. A setting of 9 is cut to 5, the
    // moment of the reward, which was scheduled first and so is still earned.
    double closeAt = settings_.viewer == AdViewer::CloseEarly
                         ? std::min<double>(settings_.closeEarlySeconds, length)
                         : length;
    if (settings_.viewer == AdViewer::CloseEarly && !rewardedKind) closeAt = length; // closable only then
    Schedule(closeAt, [this, w] {
        if (auto a = w.lock()) FinishShow(a, false);
    });
}

void SimulatedAdSdk::FinishShow(const std::shared_ptr<Ad>& ad, bool) {
    {
        std::lock_guard<std::mutex> hold(mu_);
        // CloseShowing may have queued several closes; the first one ends the show and the rest
        // stop here, so onClosed is raised once.
        if (ad->state != Ad::State::Showing) return;
        ad->state = Ad::State::Closed;
        // Cleared before onClosed is raised, so that its handler can show the next advertisement
        // straight away.
        if (showing_.lock() == ad) showing_.reset();
    }
    ad->Raise([&] {
        if (ad->onClosed) ad->onClosed(*ad);
    });
}

bool SimulatedAdSdk::showing(Showing* out) const {
    std::lock_guard<std::mutex> hold(mu_);
    // Also empty when the owner dropped the advertisement while it was showing.
    auto a = showing_.lock();
    if (!a) return false;
    if (out) {
        out->kind = a->kind();
        out->elapsed = Now() - showStart_;
        out->length =
            a->kind() == AdKind::Rewarded ? settings_.rewardedSeconds : settings_.interstitialSeconds;
        out->closable = a->kind() == AdKind::Rewarded || out->elapsed >= out->length;
    }
    return true;
}

void SimulatedAdSdk::CloseShowing() {
    // Declared outside the lock's scope, so that if this turns out to be the last reference, the
    // advertisement and its handlers are destroyed after mu_ is released.
    std::shared_ptr<Ad> a;
    {
        std::lock_guard<std::mutex> hold(mu_);
        a = showing_.lock();
        if (!a) return;
        bool closable = a->kind() == AdKind::Rewarded || Now() - showStart_ >= settings_.interstitialSeconds;
        if (!closable) return;
        // The close event comes from the SDK's thread, as every other event.
        std::weak_ptr<Ad> w = a;
        // On the game clock this waits for the next AdvanceGameTime, even one of 0 seconds; until
        // then showing() still reports the advertisement.
        Schedule(0, [this, w] {
            if (auto ad = w.lock()) FinishShow(ad, false);
        });
    }
}

} // namespace engine
