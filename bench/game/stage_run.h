#pragma once
// What the game benchmarks share: a clean slate between runs in one process, a data folder that starts
// at a given stage, and the bookkeeping that splits a bot's run into boot, stage and play frames.
#include "engine/platform/options.h"
#include "game/ads/google_mobile_ad_test.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_object_pool.h"
#include "game/flow/save_tool.h"
#include "game/flow/stage.h"
#include "game/session.h"
#include "game/ui/window_manager.h"
#include "game/world/box.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

constexpr double kFrameDt = 1.0 / 60; // seconds of game time per frame of a bot's run

// The statics the game keeps across scene loads outlive a session; a new run in the same process must
// start without them (after a stage, isStage would send the next boot straight into a stage).
inline void ResetGameStatics() {
    game::GameManager::instance = nullptr;
    game::GameManager::isStage = false;
    game::Stage::instance = nullptr;
    game::WindowManager::instance = nullptr;
    game::SoundManager::instance = nullptr;
    game::GoogleMobileADTest::Reset();
    game::GameObjectPool::ResetStatics();
    game::Box::itemParent = nullptr;
}

// An empty data folder; from stage 2 on it holds a save that opens that stage with the tutorial done,
// written by the game's own save tool. False with err set when the save could not be written.
inline bool PrepareDataDir(const std::filesystem::path& dir, int stage, std::string& err) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        err = "cannot make " + dir.string() + ": " + ec.message();
        return false;
    }
    if (stage <= 1) return true;
    std::ostringstream out, bad;
    std::vector<std::string> args = {"write", (dir / "playInfo.fun").string(),
                                     "openStage=" + std::to_string(stage), "tutorialDone=true"};
    if (game::RunSaveTool(args, out, bad) != 0) {
        err = "save tool: " + bad.str();
        return false;
    }
    return true;
}

// The value below which p percent of the samples lie (nearest rank); 0 for no samples.
template <class T>
double Percentile(std::vector<T> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    double rank = std::ceil(p / 100.0 * static_cast<double>(v.size()));
    size_t i = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return static_cast<double>(v[std::min(i, v.size() - 1)]);
}

template <class T>
double Max(const std::vector<T>& v) {
    return v.empty() ? 0 : static_cast<double>(*std::max_element(v.begin(), v.end()));
}

// Where a frame of a bot's run falls, read from the game before the frame runs.
struct FrameKind {
    bool inStage = false; // a stage's "Game" is loaded (intro, play or ending)
    bool play = false;    // GameState::Play
};

inline FrameKind KindOfNextFrame() {
    FrameKind k;
    game::GameManager* gm = game::GameManager::GM();
    if (!gm) return k;
    k.inStage = game::GameManager::isStage && gm->State() != game::GameState::Idle;
    k.play = gm->State() == game::GameState::Play;
    return k;
}

inline bool MainScreenShown() {
    game::WindowManager* wm = game::WindowManager::Instance();
    return game::GameManager::GM() && !game::GameManager::isStage && wm &&
           wm->currentWindow() == game::Windows::Main;
}

// The win or defeat screen of the stage has opened.
inline bool ResultShown() {
    game::GameManager* gm = game::GameManager::GM();
    game::WindowManager* wm = game::WindowManager::Instance();
    if (!gm || !wm || gm->State() != game::GameState::End) return false;
    return wm->currentWindow() == game::Windows::Win || wm->currentWindow() == game::Windows::Defeated;
}

// The figures of one run from boot to the result screen of its first stage.
struct StageRun {
    long long frames = 0;
    long long mainScreenFrame = -1; // first frame after which the main screen shows
    long long stageFrame = -1;      // first frame of the stage
    long long playFrame = -1;       // first frame in Play
    long long resultFrame = -1;     // the frame that opened the result screen
    int stage = 0;
    double stageGameSeconds = 0, stageWallMs = 0; // from the stage's first frame to the result screen
    std::vector<double> playMs;                   // wall time of each Play frame
    std::vector<int> playDrawCalls;               // draw calls of each Play frame (window runs)

    bool done() const { return resultFrame >= 0; }
    double playGameSeconds(double dt) const { return static_cast<double>(playMs.size()) * dt; }
    double playWallMs() const {
        double s = 0;
        for (double ms : playMs)
            s += ms;
        return s;
    }
};

// Books one frame that took ms of wall time and dt of game time; kind is what KindOfNextFrame said before
// it ran, drawCalls what it drew (negative: nothing drawn).
inline void CountFrame(StageRun& r, const FrameKind& kind, double ms, double dt, int drawCalls) {
    const long long f = r.frames++;
    if (r.mainScreenFrame < 0 && MainScreenShown()) r.mainScreenFrame = f;
    if (!kind.inStage || r.done()) return;
    if (r.stageFrame < 0) {
        r.stageFrame = f;
        if (game::GameManager* gm = game::GameManager::GM()) r.stage = gm->lastOpenedStage;
    }
    r.stageGameSeconds += dt;
    r.stageWallMs += ms;
    if (kind.play) {
        if (r.playFrame < 0) r.playFrame = f;
        r.playMs.push_back(ms);
        if (drawCalls >= 0) r.playDrawCalls.push_back(drawCalls);
    }
    if (r.playFrame >= 0 && ResultShown()) r.resultFrame = f;
}

// A headless session in which the bot plays one stage, over the data folder (see PrepareDataDir) and the
// content folder (empty: the game's own), its log silenced; the first scene is not loaded yet. Null with
// err set when the options are refused.
inline std::unique_ptr<game::GameSession> BotSession(const std::filesystem::path& data, std::string& err,
                                                     uint64_t seed = engine::RunOptions{}.seed,
                                                     const std::string& content = {}) {
    engine::RunOptions opts;
    opts.headless = true;
    opts.quiet = true;
    opts.bot = true;
    opts.stages = 1;
    opts.seed = seed;
    opts.dataDir = data.string();
    if (!content.empty()) opts.contentDir = content;
    auto session = std::make_unique<game::GameSession>();
    if (!session->Configure(opts, nullptr, err)) return nullptr;
    session->world().log().SetSink([](engine::LogLevel, std::string_view) {});
    return session;
}

// Steps the world a frame at a time until the run's result screen shows or frameLimit frames have run,
// booking every frame in run. beforeFrame (if set) runs before each frame; afterFrame (if set) is told
// each frame's wall time in milliseconds.
inline void PlayToResult(engine::World& world, StageRun& run, long long frameLimit,
                         const std::function<void()>& beforeFrame = {},
                         const std::function<void(double)>& afterFrame = {}) {
    while (!run.done() && run.frames < frameLimit) {
        if (beforeFrame) beforeFrame();
        const FrameKind kind = KindOfNextFrame();
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(static_cast<float>(kFrameDt));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (afterFrame) afterFrame(ms);
        CountFrame(run, kind, ms, world.deltaTime(), -1);
    }
}

} // namespace bench
