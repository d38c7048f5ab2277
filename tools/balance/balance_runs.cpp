/*
 * Plays each requested stage in a child process of the game and turns the JSON line it prints into
 * a RunResult. RunAll is a single-threaded loop: it starts plays until the job limit is reached,
 * waits for any child to end, and records the outcome at the play's own index. Each play has its
 * own folder under the scratch directory for its save, output and error log. SaveFields decides
 * what goes into the save, and that save must be complete before the game starts.
 */
#include "tools/balance/balance_runs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this. Passing it to posix_spawn gives the child our
// environment.
extern char** environ;

namespace balance {

namespace {
namespace fs = std::filesystem;

// Game seconds a play may take before the game gives up on it (a stage is about a minute).
constexpr int kStageSecondsCap = 900;

// Starts argv with standard output into outFile (standard error into errFile); -1 on failure.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& outFile, const fs::path& errFile,
            std::string& err) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child carries out these actions before the program starts. Input comes from /dev/null,
    // so a game that reads it meets end of file instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // These pointers lead into argv's strings, so argv must stay alive and unchanged until
    // posix_spawn returns. The list has to end with a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn takes argv[0] as a path and does not search PATH. It returns the error number
    // rather than setting errno, which is why strerror gets rc.
    const int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        err = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

std::string Tail(const std::string& s, size_t n = 400) {
    return s.size() <= n ? s : s.substr(s.size() - n);
}
} // namespace

bool ReadStageLine(const std::string& line, RunResult& out, std::string& err) {
    // With exceptions turned off, text that is not JSON comes back as a discarded value, which the
    // next check turns away.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    auto isInt = [&](const char* k) { return j.contains(k) && j[k].is_number_integer(); };
    // Each key is tested with contains before it is read, because operator[] on a const object
    // must not be given a missing key. Nothing is written to out until every check has passed.
    if (j.is_discarded() || !j.is_object() || !isInt("stage") || !j.contains("player_won") ||
        !j["player_won"].is_boolean() || !j.contains("seconds") || !j["seconds"].is_number() ||
        !isInt("delivered") || !isInt("diamonds") || !isInt("goal") || !isInt("deliveries") ||
        !j.contains("rivals") || !j["rivals"].is_array() || !j.contains("winner") ||
        !j["winner"].is_string()) {
        err = "not a stage line: " + line;
        return false;
    }
    out.playerWon = j["player_won"].get<bool>();
    out.winner = j["winner"].get<std::string>();
    out.seconds = j["seconds"].get<double>();
    out.delivered = j["delivered"].get<int>();
    out.diamonds = j["diamonds"].get<int>();
    out.goal = j["goal"].get<int>();
    out.deliveries = j["deliveries"].get<int>();
    out.rivals.clear();
    for (const auto& r : j["rivals"]) {
        RivalResult rv;
        // An entry that is not an object still takes a slot with default values, so the rivals
        // after it keep their positions.
        if (r.is_object()) {
            rv.kind = r.value("kind", "");
            rv.delivered = r.value("delivered", 0);
            rv.deliveries = r.value("deliveries", 0);
        }
        out.rivals.push_back(rv);
    }
    out.ok = true;
    return true;
}

std::vector<std::string> SaveFields(const Play& play, const RunPlan& plan) {
    if (play.stage <= 1) return {};
    std::vector<std::string> f{"openStage=" + std::to_string(play.stage), "tutorialDone=true"};
    // Stage and seed both go into the generator, so one seed draws a different setup for each
    // random stage. Seed 2 at stage 18 starts it from 2 * 7919 + 18 = 15856.
    if (play.stage > plan.finalStage) {
        // The game draws these when the last authored stage is cleared; here the seed does.
        std::mt19937 dice(
            static_cast<std::mt19937::result_type>(play.seed * 7919u + static_cast<unsigned>(play.stage)));
        // Gives 0 to n - 1. The max keeps the range valid when n is zero or less, and the draw is
        // then 0.
        auto draw = [&](int n) { return std::uniform_int_distribution<int>(0, std::max(n, 1) - 1)(dice); };
        // Scenes count from 1, so with finalStage 17 this is 1 to 17, while the rivals below count
        // from 0. Their three draws are independent, so a kind can repeat.
        f.push_back("randStageIndex=" + std::to_string(1 + draw(plan.finalStage)));
        const int k = plan.randomRivalKinds;
        f.push_back("randAiIndexs=" + std::to_string(draw(k)) + "," + std::to_string(draw(k)) + "," +
                    std::to_string(draw(k)));
    }
    return f;
}

std::vector<RunResult> RunAll(const std::vector<Play>& plays, const RunPlan& plan,
                              void (*progress)(size_t, size_t)) {
    std::vector<RunResult> results(plays.size());
    std::map<pid_t, size_t> running;
    size_t next = 0, done = 0;
    const fs::path scratch = plan.scratchDir;
    auto dirOf = [&](size_t i) { return scratch / ("play-" + std::to_string(i)); };
    // Has to be called exactly once for each play, since the main loop ends when done reaches the
    // number of plays. An empty error means the game ended well and its output can be read.
    auto finish = [&](size_t i, const std::string& error) {
        RunResult& r = results[i];
        r.play = plays[i];
        const fs::path dir = dirOf(i);
        if (error.empty()) {
            std::istringstream lines(ReadAll(dir / "out.jsonl"));
            std::string line, err = "the play told no stage";
            // Other output is skipped, and the first stage line that reads well ends the search.
            // If none does, err keeps the reason from the last one tried.
            while (std::getline(lines, line))
                if (line.rfind("{\"stage\"", 0) == 0) {
                    if (ReadStageLine(line, r, err)) break;
                }
            if (!r.ok) r.error = err + "; " + Tail(ReadAll(dir / "err.log"));
        } else {
            r.error = error;
        }
        std::error_code ec;
        // Only a good play's folder is removed; a failed one keeps its save and logs for a closer
        // look.
        if (r.ok) fs::remove_all(dir, ec);
        ++done;
        if (progress) progress(done, plays.size());
    };
    auto start = [&](size_t i) {
        const Play& s = plays[i];
        const fs::path dir = dirOf(i), data = dir / "data";
        std::error_code ec;
        // Clears what an earlier run may have left under the same index, so an old save or output
        // cannot pass for this play's.
        fs::remove_all(dir, ec);
        fs::create_directories(data, ec);
        std::string err;
        if (std::vector<std::string> fields = SaveFields(s, plan); !fields.empty()) {
            std::vector<std::string> argv{plan.game, "save", "write", (data / "playInfo.fun").string()};
            argv.insert(argv.end(), fields.begin(), fields.end());
            const pid_t pid = Spawn(argv, dir / "save.out", dir / "save.err", err);
            int status = 0;
            // Waits for this one child by its pid, so games that end in the meantime are left for
            // the main loop to collect.
            if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0) {
                finish(i, err.empty() ? "the save could not be written: " + ReadAll(dir / "save.err") : err);
                return;
            }
        }
        std::vector<std::string> argv{plan.game,
                                      "--headless",
                                      "--bot",
                                      "--bot-profile",
                                      s.profile,
                                      "--seed",
                                      std::to_string(s.seed),
                                      "--stages",
                                      "1",
                                      "--seconds",
                                      std::to_string(kStageSecondsCap),
                                      "--data-dir",
                                      data.string(),
                                      "--quiet"};
        if (!plan.contentDir.empty()) {
            argv.push_back("--content");
            argv.push_back(plan.contentDir);
        }
        const pid_t pid = Spawn(argv, dir / "out.jsonl", dir / "err.log", err);
        if (pid < 0)
            finish(i, err);
        else
            running[pid] = i;
    };
    while (done < plays.size()) {
        while (next < plays.size() && static_cast<int>(running.size()) < std::max(plan.jobs, 1))
            start(next++);
        // Every start may have failed and already been counted by finish. There is then no child
        // to wait for, so the loop goes round for the next plays or ends.
        if (running.empty()) continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            // The children can no longer be waited for, so each running play is closed as failed;
            // otherwise done would never reach the total.
            for (auto& [p, i] : running)
                finish(i, "lost track of the play");
            running.clear();
            continue;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const size_t i = it->second;
        running.erase(it);
        const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        finish(i, exited ? ""
                         : "the game ended with " + Describe(status) + ": " +
                               Tail(ReadAll(dirOf(i) / "err.log")));
    }
    return results;
}

} // namespace balance
