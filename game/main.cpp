// The game binary: plays the game, runs it headless for tests, bots and benchmarks, or edits save files.
//
// Exit codes: 0 the run went as asked; 1 the game could not start (a recording that cannot be
// replayed included) or a scene could not be loaded; 2 the command line was wrong; 3 the run played,
// but its progress could not be saved; 4 a replay did not reach its recording's end.
#include "engine/platform/headless.h"
#include "engine/platform/record_writer.h"
#include "engine/platform/replay_player.h"
#include "engine/platform/shell_facilities.h"
#include "engine/platform/shell_options.h"
#include "engine/platform/window_shell.h"
#include "game/flow/save_tool.h"
#include "game/recorded_run.h"
#include "game/session.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {
constexpr int kExitCannotStart = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnsaved = 3;
constexpr int kExitReplayDiffers = 4;

// One stage of a bot run as a line of JSON.
std::string StageLine(const game::BotStageRecord& r) {
    std::string rivals;
    for (const game::BotRivalRecord& rv : r.rivals)
        rivals += std::string(rivals.empty() ? "" : ",") + "{\"kind\":\"" + rv.kind +
                  "\",\"delivered\":" + std::to_string(rv.delivered) +
                  ",\"deliveries\":" + std::to_string(rv.deliveries) + "}";
    std::string skins;
    for (const std::string& k : r.skins)
        skins += std::string(skins.empty() ? "" : ",") + "\"" + k + "\"";
    char head[512];
    std::snprintf(head, sizeof head,
                  "{\"stage\":%d,\"profile\":\"%s\",\"winner\":\"%s\",\"player_won\":%s,\"seconds\":%.4f,"
                  "\"delivered\":%d,\"diamonds\":%d,\"goal\":%d,\"deliveries\":%d,",
                  r.stage, r.profile.c_str(), r.winner.c_str(), r.playerWon ? "true" : "false", r.seconds,
                  r.delivered, r.diamonds, r.goal, r.deliveries);
    return std::string(head) + "\"rivals\":[" + rivals + "],\"skins\":[" + skins + "]}";
}

// Recording and replay around a run: the recording's head before the first frame, its end after the
// last; a replay's recording read and checked before, its end compared after.
struct RecordAndReplay {
    engine::Recorder recorder;
    bool recording = false;
    game::ReplayPlan plan;
    bool replaying = false;
    std::vector<std::string> stageLines; // as printed (or, in a window, as they would be)

    // Before the session is configured: the replay's recording and options. False (told) when it
    // cannot replay.
    bool Prepare(const engine::RunOptions& cmdline, engine::RunOptions& opts) {
        opts = cmdline;
        if (cmdline.replay.empty()) return true;
        std::string err;
        if (!game::PrepareReplay(cmdline, plan, err)) {
            std::fprintf(stderr, "haultown: %s\n", err.c_str());
            return false;
        }
        opts = plan.opts;
        replaying = true;
        return true;
    }
    // Once the session and its screen are there, before the first scene: the recording starts, or the
    // replay checks its content. False (told) when the run cannot go on.
    bool Start(game::GameSession& session, const engine::RunOptions& opts,
               engine::ShellFacilities& facilities) {
        std::string err;
        engine::World& world = session.world();
        if (replaying) {
            if (!plan.warning.empty()) world.log().Warning("replay: " + plan.warning);
            if (!game::SameContent(session, plan.recording, err)) {
                world.log().Error("replay: " + err);
                std::fprintf(stderr, "haultown: %s\n", err.c_str());
                return false;
            }
            // The screen the recorded run started on, for the first scene (the frames bring its changes).
            facilities.screen = plan.recording.header.screen;
            world.log().Info(engine::Cat("replay: ", plan.recording.frames.size(), " frames of ", opts.replay,
                                         "; the run's files go to ", opts.dataDir));
            return true;
        }
        if (opts.record.empty()) return true;
        engine::RecordingHeader head;
        if (!game::RecordingHead(session, opts, facilities.screen, head, err) ||
            !recorder.Open(opts.record, head, err)) {
            std::fprintf(stderr, "haultown: %s\n", err.c_str());
            return false;
        }
        recorder.Attach(world);
        recording = true;
        world.log().Info("recording to " + opts.record);
        return true;
    }
    void Stage(const std::string& line) {
        stageLines.push_back(line);
        if (recording) recorder.Stage(line);
    }
    // After the last frame: the recording's end written, or the replay's end compared with it (the
    // exit code then says whether it reached the same end).
    int Finish(game::GameSession& session, const engine::RunSummary& summary, int code) {
        if (!recording && !replaying) return code;
        engine::RecordedEnd end = game::RunEnd(session, summary, stageLines);
        if (recording) {
            recorder.End(end);
            return code;
        }
        engine::Log& log = session.world().log();
        if (!plan.recording.end.summary) {
            log.Info(engine::Cat("replay: played ", summary.frames,
                                 " frames of a recording that has no end to "
                                 "compare with"));
            return code;
        }
        std::vector<std::string> diffs = game::CompareEnds(plan.recording.end, end);
        if (diffs.empty()) {
            log.Info(engine::Cat("replay: ", summary.frames, " frames, the same end as the recording"));
            return code;
        }
        for (const std::string& d : diffs)
            log.Error("replay: the run went another way than its recording: " + d);
        std::fprintf(stderr, "haultown: the replay did not reach its recording's end (%s)\n",
                     diffs.front().c_str());
        return code == 0 ? kExitReplayDiffers : code;
    }
};

// A value the options let through but the game cannot use (the ads settings, the bot profile).
int BadValue(const std::string& err) {
    std::fprintf(stderr, "haultown: %s (haultown --help lists the options)\n", err.c_str());
    return kExitUsage;
}

int Usage(const std::string& err) {
    std::fprintf(stderr, "haultown: %s\n%s%s", err.c_str(), engine::RunOptionsHelp().c_str(),
                 engine::ShellOptionsHelp().c_str());
    return kExitUsage;
}

// The progress of a run that ends with its last save failed is not on disk: say so and where.
int ExitForSaves(const game::GameSession& session, int code) {
    if (code != 0 || !session.ProgressUnsaved()) return code;
    std::fprintf(stderr, "haultown: the progress of this run could not be saved: %s\n",
                 session.SaveFailure().c_str());
    return kExitUnsaved;
}

// A bot run's stage line, printed as soon as its result is settled (so that a run cut short still leaves
// the stages it finished), and kept for the recording.
void TellStage(RecordAndReplay& rr, const game::BotStageRecord& r) {
    const std::string line = StageLine(r);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    rr.Stage(line);
}

// The end of a run: the last saves finished, a stage the run's limit cut off before its result
// (diamonds -1), then the summary.
void PrintRunEnd(game::GameSession& session, RecordAndReplay& rr, engine::RunSummary& summary) {
    session.FinishSaves();
    session.AddSummary(summary.extra);
    if (game::PlayerBot* bot = session.bot())
        for (size_t i = rr.stageLines.size(); i < bot->records().size(); ++i)
            TellStage(rr, bot->records()[i]);
    std::printf("%s\n", engine::SummaryJson(summary).c_str());
    std::fflush(stdout);
}

int RunInWindow(const engine::RunOptions& cmdline, const char* argv0) {
    // In a window: the renderer, UI, touch input and sound go on the world before the first scene.
    engine::ShellOptions shell;
    std::string err;
    if (!engine::ParseShellOptions(cmdline.extra, shell, err)) return Usage(err);
    RecordAndReplay rr;
    engine::RunOptions opts;
    if (!rr.Prepare(cmdline, opts)) return kExitCannotStart;
    game::GameSession session;
    if (!session.Configure(opts, argv0, err)) return BadValue(err);
    engine::WindowShell window;
    if (!window.Open(session.world(), opts, shell, err)) {
        std::fprintf(stderr, "haultown: %s\n", err.c_str());
        return kExitCannotStart;
    }
    if (!rr.Start(session, opts, *window.facilities())) return kExitCannotStart;
    // A replay steps the recorded frame times and hands each frame its recorded input.
    std::optional<engine::Replayer> replayer;
    if (rr.replaying) {
        replayer.emplace(rr.plan.recording);
        window.SetFrameSource([&replayer](engine::ShellFacilities& f) { return replayer->Next(f); });
    }
    if (game::PlayerBot* bot = session.bot())
        bot->SetOnRecordSettled([&rr](const game::BotStageRecord& r) { TellStage(rr, r); });
    session.ShowSceneLoadErrors();
    if (!session.LoadFirstScene()) {
        std::fprintf(stderr, "haultown: the game cannot start: %s\n", session.startupError().c_str());
        session.ShowError(
            "The game could not start",
            session.startupError() +
                "\n\nReinstall the game, or start it with --content and a complete content folder.");
    }
    // The same stops as a headless run (--frames, --seconds, --stages), and the same summary at the end
    // (after the last frame: in a browser, Run hands the frames to the page and never returns).
    const auto start = std::chrono::steady_clock::now();
    return window.Run(
        [&session] { return session.Done(); },
        [&session, &rr, &window, start](int code) {
            engine::RunSummary summary = engine::SummariseRun(
                session.world(), window.frames(), window.runSeconds(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            PrintRunEnd(session, rr, summary);
            return ExitForSaves(session, rr.Finish(session, summary, code));
        });
}

int RunWithoutWindow(const engine::RunOptions& cmdline, const char* argv0) {
    if (!cmdline.extra.empty())
        return Usage(cmdline.extra.front() + " needs a window: it does nothing with --headless");
    RecordAndReplay rr;
    engine::RunOptions opts;
    if (!rr.Prepare(cmdline, opts)) return kExitCannotStart;
    game::GameSession session;
    std::string err;
    if (!session.Configure(opts, argv0, err)) return BadValue(err);
    if (!rr.Start(session, opts, *session.headlessFacilities())) return kExitCannotStart;
    // Nothing to play: no frames, no summary, just why.
    if (!session.LoadFirstScene()) {
        std::fprintf(stderr, "haultown: the game cannot start: %s\n", session.startupError().c_str());
        return kExitCannotStart;
    }
    if (game::PlayerBot* bot = session.bot())
        bot->SetOnRecordSettled([&rr](const game::BotStageRecord& r) { TellStage(rr, r); });
    // A scene that cannot be loaded leaves an empty world: the run stops there.
    auto stop = [&session] { return session.Done() || session.SceneLoadFailed(); };
    engine::RunSummary summary;
    if (rr.replaying) {
        engine::Replayer replayer(rr.plan.recording);
        summary = engine::RunReplay(session.world(), replayer, *session.headlessFacilities(), stop);
    } else {
        summary = engine::RunHeadless(session.world(), opts, stop);
    }
    PrintRunEnd(session, rr, summary);
    if (session.SceneLoadFailed()) {
        std::fprintf(stderr, "haultown: a scene could not be loaded, so the run stopped: %s\n",
                     session.world().log().lastError().c_str());
        return rr.Finish(session, summary, kExitCannotStart);
    }
    return ExitForSaves(session, rr.Finish(session, summary,
                                           summary.errors > 0 && summary.frames == 0 ? kExitCannotStart : 0));
}
} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "save") {
        std::vector<std::string> args(argv + 2, argv + argc);
        return game::RunSaveTool(args, std::cout, std::cerr);
    }
    // "--screenshot FILE" and "--at-frame N" become "--screenshot=FILE", so that they reach the shell.
    std::vector<std::string> joined = engine::JoinShellArgs(argc, argv);
    std::vector<const char*> args;
    for (const std::string& a : joined)
        args.push_back(a.c_str());
    engine::RunOptions opts;
    std::string err;
    if (!engine::ParseRunOptions(static_cast<int>(args.size()), args.data(), opts, err)) return Usage(err);
    if (opts.help) {
        std::fputs(engine::RunOptionsHelp().c_str(), stdout);
        std::fputs(engine::ShellOptionsHelp().c_str(), stdout);
        return 0;
    }
    return opts.headless ? RunWithoutWindow(opts, argv[0]) : RunInWindow(opts, argv[0]);
}
