#pragma once
// The game's own session and content, headless on the game clock, over a private data folder and an
// optional save: what tests that play the game as a person does start from. The log's lines are kept
// (warnings and errors are still written out unless a test asks for silence).
#include "engine/core/log.h"
#include "engine/input/touch_input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_statics.h"
#include "game/flow/save_system.h"
#include "game/session.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gametest {

using namespace engine;
using namespace game;

class SessionTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;

    SessionTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("haultown-session-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        ResetGameStatics();
        std::filesystem::remove_all(dir_);
    }
    ~SessionTest() override {
        session_.reset();
        ResetGameStatics();
        std::filesystem::remove_all(dir_);
    }

    // A headless, quiet run over this test's data folder.
    RunOptions Headless() const {
        RunOptions opts;
        opts.headless = true;
        opts.quiet = true;
        opts.dataDir = dir_.string();
        return opts;
    }
    // Starts the game over `opts`, as it is started again over the same data folder: a new session (the
    // one before it closed first), then `save` written where the game reads it, then the boot scene.
    void StartSession(const RunOptions& opts, const std::optional<SaveData>& save = std::nullopt) {
        session_.reset();
        ResetGameStatics();
        session_ = std::make_unique<GameSession>();
        std::string err;
        ASSERT_TRUE(session_->Configure(opts, nullptr, err)) << err;
        world().log().SetSink([this](LogLevel level, std::string_view text) {
            lines_.push_back({level, std::string(text)});
            if (echoProblems_ && level != LogLevel::Info)
                std::fprintf(stderr, "%s: %.*s\n", LevelName(level), static_cast<int>(text.size()),
                             text.data());
        });
        if (save) {
            ASSERT_TRUE(SaveSystem::SaveNow(world(), *save));
        }
        ASSERT_TRUE(session_->LoadFirstScene()) << session_->startupError();
    }
    // Empties the data folder (a fresh install), before a session is started over it.
    void ClearData() { std::filesystem::remove_all(dir_); }

    // Steps the game clock until done() holds (true) or `seconds` have passed (false).
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        for (int f = 0, n = static_cast<int>(seconds / kDt); f < n; ++f) {
            if (done()) return true;
            world().Step(kDt);
        }
        return done();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world().Step(kDt);
    }
    void Run(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f)); }

    // A finger taps the middle of a button: down in one frame, up in the next.
    void Tap(Button* b) {
        ASSERT_NE(b, nullptr);
        Vector3 c[4];
        b->GetComponent<RectTransform>()->GetWorldCorners(c);
        const Vector2 at{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
        auto* touch = world().service<TouchInput>();
        ASSERT_NE(touch, nullptr);
        touch->FingerDown(1, ++finger_, at, world().unscaledTime());
        world().Step(kDt);
        touch->FingerUp(1, finger_, at, world().unscaledTime());
        world().Step(kDt);
    }

    // The log's error lines, one a line (for a failure's message).
    std::string Errors() const {
        std::string s;
        for (auto& l : lines_)
            if (l.first == LogLevel::Error) s += l.second + "\n";
        return s;
    }

    World& world() { return session_->world(); }
    GameSession& session() { return *session_; }
    static GameManager* gm() { return GameManager::GM(); }

    std::vector<std::pair<LogLevel, std::string>> lines_;
    bool echoProblems_ = true; // warnings and errors also go to standard error

private:
    std::filesystem::path dir_;
    std::unique_ptr<GameSession> session_;
    long long finger_ = 0;
};

} // namespace gametest
