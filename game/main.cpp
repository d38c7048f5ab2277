// The game binary: plays the game, runs it headless for tests, bots and benchmarks, or edits save files.
#include "engine/platform/headless.h"
#include "engine/platform/shell_options.h"
#include "engine/platform/window_shell.h"
#include "game/flow/save_tool.h"
#include "game/session.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {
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
    if (!engine::ParseRunOptions(static_cast<int>(args.size()), args.data(), opts, err)) {
        std::fprintf(stderr, "haultown: %s\n%s", err.c_str(), engine::RunOptionsHelp().c_str());
        return 2;
    }
    if (opts.help) {
        std::fputs(engine::RunOptionsHelp().c_str(), stdout);
        std::fputs(engine::ShellOptionsHelp().c_str(), stdout);
        return 0;
    }
    if (!opts.headless) {
        // In a window: the renderer, UI, touch input and sound go on the world before the first scene.
        engine::ShellOptions shell;
        if (!engine::ParseShellOptions(opts.extra, shell, err)) {
            std::fprintf(stderr, "haultown: %s\n%s", err.c_str(), engine::ShellOptionsHelp().c_str());
            return 2;
        }
        game::GameSession session;
        if (!session.Configure(opts, argv[0], err)) {
            std::fprintf(stderr, "haultown: %s\n", err.c_str());
            return 2;
        }
        engine::WindowShell window;
        if (!window.Open(session.world(), opts, shell, err)) {
            std::fprintf(stderr, "haultown: %s\n", err.c_str());
            return 1;
        }
        if (!session.LoadFirstScene())
            std::fprintf(stderr, "haultown: the first scene could not be loaded\n");
        return window.Run();
    }

    game::GameSession session;
    if (!session.Configure(opts, argv[0], err)) {
        std::fprintf(stderr, "haultown: %s\n", err.c_str());
        return 2;
    }
    // A bot run tells each stage on a line of its own, before the summary, as soon as its result is
    // settled (so that a run cut short still leaves the stages it finished); a stage the run's time
    // limit cut off before its result comes at the end, with diamonds -1.
    size_t told = 0;
    if (game::PlayerBot* bot = session.bot())
        bot->SetOnRecordSettled([&told](const game::BotStageRecord& r) {
            PrintStageRecord(r);
            told++;
        });
    if (!session.LoadFirstScene()) std::fprintf(stderr, "haultown: the first scene could not be loaded\n");
    engine::RunSummary summary =
        engine::RunHeadless(session.world(), opts, [&session] { return session.Done(); });
    session.AddSummary(summary.extra);
    if (game::PlayerBot* bot = session.bot())
        for (size_t i = told; i < bot->records().size(); ++i)
            PrintStageRecord(bot->records()[i]);
    std::printf("%s\n", engine::SummaryJson(summary).c_str());
    return summary.errors > 0 && summary.frames == 0 ? 1 : 0;
}
