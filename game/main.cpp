// The game binary: plays the game, runs it headless for tests, bots and benchmarks, or edits save files.
//
// Exit codes: 0 the run went as asked; 1 the game could not start or a scene could not be loaded;
// 2 the command line was wrong; 3 the run played, but its progress could not be saved.
#include "engine/platform/headless.h"
#include "engine/platform/shell_options.h"
#include "engine/platform/window_shell.h"
#include "game/flow/save_tool.h"
#include "game/session.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {
constexpr int kExitCannotStart = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnsaved = 3;

// One stage of a bot run as a line of JSON, written out at once.
void PrintStageRecord(const game::BotStageRecord& r) {
    std::string rivals;
    for (const game::BotRivalRecord& rv : r.rivals)
        rivals += std::string(rivals.empty() ? "" : ",") + "{\"kind\":\"" + rv.kind +
                  "\",\"delivered\":" + std::to_string(rv.delivered) +
                  ",\"deliveries\":" + std::to_string(rv.deliveries) + "}";
    std::string skins;
    for (const std::string& k : r.skins)
        skins += std::string(skins.empty() ? "" : ",") + "\"" + k + "\"";
    std::printf(
        "{\"stage\":%d,\"profile\":\"%s\",\"winner\":\"%s\",\"player_won\":%s,\"seconds\":%.4f,"
        "\"delivered\":%d,\"diamonds\":%d,\"goal\":%d,\"deliveries\":%d,\"rivals\":[%s],\"skins\":[%s]}\n",
        r.stage, r.profile.c_str(), r.winner.c_str(), r.playerWon ? "true" : "false", r.seconds, r.delivered,
        r.diamonds, r.goal, r.deliveries, rivals.c_str(), skins.c_str());
    std::fflush(stdout);
}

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

// A bot run tells each stage on a line of its own, before the summary, as soon as its result is settled
// (so that a run cut short still leaves the stages it finished); told counts the lines written.
void TellStagesAsTheyEnd(game::GameSession& session, size_t& told) {
    if (game::PlayerBot* bot = session.bot())
        bot->SetOnRecordSettled([&told](const game::BotStageRecord& r) {
            PrintStageRecord(r);
            told++;
        });
}

// The end of a run: a stage the run's limit cut off before its result (diamonds -1), then the summary.
void PrintRunEnd(game::GameSession& session, engine::RunSummary& summary, size_t told) {
    session.AddSummary(summary.extra);
    if (game::PlayerBot* bot = session.bot())
        for (size_t i = told; i < bot->records().size(); ++i)
            PrintStageRecord(bot->records()[i]);
    std::printf("%s\n", engine::SummaryJson(summary).c_str());
    std::fflush(stdout);
}

int RunInWindow(const engine::RunOptions& opts, const char* argv0) {
    // In a window: the renderer, UI, touch input and sound go on the world before the first scene.
    engine::ShellOptions shell;
    std::string err;
    if (!engine::ParseShellOptions(opts.extra, shell, err)) return Usage(err);
    game::GameSession session;
    if (!session.Configure(opts, argv0, err)) return BadValue(err);
    engine::WindowShell window;
    if (!window.Open(session.world(), opts, shell, err)) {
        std::fprintf(stderr, "haultown: %s\n", err.c_str());
        return kExitCannotStart;
    }
    session.ShowSceneLoadErrors();
    if (!session.LoadFirstScene()) {
        std::fprintf(stderr, "haultown: the game cannot start: %s\n", session.startupError().c_str());
        session.ShowError(
            "The game could not start",
            session.startupError() +
                "\n\nReinstall the game, or start it with --content and a complete content folder.");
    }
    // The same stops as a headless run (--frames, --seconds, --stages), and the same summary at the end.
    size_t told = 0;
    TellStagesAsTheyEnd(session, told);
    const auto start = std::chrono::steady_clock::now();
    const int code = window.Run([&session] { return session.Done(); });
    engine::RunSummary summary = engine::SummariseRun(
        session.world(), window.frames(), window.runSeconds(),
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    PrintRunEnd(session, summary, told);
    return ExitForSaves(session, code);
}

int RunWithoutWindow(const engine::RunOptions& opts, const char* argv0) {
    if (!opts.extra.empty())
        return Usage(opts.extra.front() + " needs a window: it does nothing with --headless");
    game::GameSession session;
    std::string err;
    if (!session.Configure(opts, argv0, err)) return BadValue(err);
    // Nothing to play: no frames, no summary, just why.
    if (!session.LoadFirstScene()) {
        std::fprintf(stderr, "haultown: the game cannot start: %s\n", session.startupError().c_str());
        return kExitCannotStart;
    }
    size_t told = 0;
    TellStagesAsTheyEnd(session, told);
    // A scene that cannot be loaded leaves an empty world: the run stops there.
    engine::RunSummary summary = engine::RunHeadless(
        session.world(), opts, [&session] { return session.Done() || session.SceneLoadFailed(); });
    PrintRunEnd(session, summary, told);
    if (session.SceneLoadFailed()) {
        std::fprintf(stderr, "haultown: a scene could not be loaded, so the run stopped: %s\n",
                     session.world().log().lastError().c_str());
        return kExitCannotStart;
    }
    return ExitForSaves(session, summary.errors > 0 && summary.frames == 0 ? kExitCannotStart : 0);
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
