// rival_watch: plays stages with the bot, headless, in the game's own frame loop, and tells every time a
// rival stood still although nothing held it (see game/bot/rival_watch.h).
//
//   rival_watch [--stages A-B] [--seeds A-B] [--jobs N] [--profile NAME] [--content DIR] [--quiet]
//   rival_watch --from-boot N [--seeds A-B] ...
//   ... --fail-over S    exits with 3 when any rival stood still longer than S seconds
//
// Each play starts from a save that opens its stage (tutorial done), as the balancing run does, with the
// seed given: `rival_watch --stages 17 --seeds 1` watches what `haultown --bot --seed 1` plays in stage
// 17 from such a save. With --from-boot N each seed is one run from a fresh install through N stages,
// as `haultown --bot --stages N --seed S` plays it. One line of JSON per stand of a second or more (with
// --quiet only those over --fail-over), then one per play, then the figures over all plays (stands over
// 5 s, the total and median standing time per play, plays that ended with a rival standing).
#include "engine/platform/headless.h"
#include "game/bot/rival_watch.h"
#include "game/flow/save_tool.h"
#include "game/session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A stand this long is a fault a player sees, in seconds.
constexpr double kLongStandSeconds = 5.0;
// A stage that has not ended by then is cut off, in seconds of game time.
constexpr double kPlaySecondsCap = 600.0;

struct Play {
    int stage = 1; // the stage its save opens
    int seed = 1;
    int stages = 1; // stages played
};

struct Options {
    int firstStage = 17, lastStage = 17;
    int firstSeed = 1, lastSeed = 1;
    int jobs = 3;
    int fromBoot = 0; // stages of a run from a fresh install; 0: one stage from a save
    std::string profile;
    std::string content;
    bool quiet = false;
    double failOver = 0; // seconds; 0: never fail on a stand
};

bool Range(const char* text, int& a, int& b) {
    char* end = nullptr;
    a = static_cast<int>(std::strtol(text, &end, 10));
    b = a;
    if (*end == '-') b = static_cast<int>(std::strtol(end + 1, &end, 10));
    return *end == '\0' && a >= 1 && b >= a;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (!v) return false;
        ++i;
        if (a == "--stages") {
            if (!Range(v, o.firstStage, o.lastStage)) return false;
        } else if (a == "--seeds") {
            if (!Range(v, o.firstSeed, o.lastSeed)) return false;
        } else if (a == "--from-boot") {
            o.fromBoot = std::atoi(v);
            if (o.fromBoot < 1) return false;
        } else if (a == "--fail-over") {
            o.failOver = std::atof(v);
            if (!(o.failOver > 0)) return false;
        } else if (a == "--jobs") {
            o.jobs = std::max(1, std::atoi(v));
        } else if (a == "--profile") {
            o.profile = v;
        } else if (a == "--content") {
            o.content = v;
        } else {
            return false;
        }
    }
    return true;
}

nlohmann::json StandJson(const game::RivalStandstill& s, const Play& p) {
    return {{"stage", s.stage},
            {"seed", p.seed},
            {"rival", s.rival},
            {"kind", s.kind},
            {"states", s.states},
            {"start", s.start},
            {"seconds", s.seconds},
            {"at", {s.at.x, s.at.y, s.at.z}},
            {"money", s.money},
            {"stack", s.itemStack},
            {"to_destination", s.toDestination},
            {"nearest_affordable", s.nearestAffordable},
            {"at_dear_shelf", s.atDearShelf},
            {"until_the_end", s.untilTheEnd},
            {"agent", {{"on_mesh", s.onNavMesh}, {"has_path", s.hasPath}, {"remaining", s.remaining}}}};
}

// Plays one stage in this process and writes its lines to out; the process's exit code.
int PlayOne(const Play& p, const Options& o, const fs::path& dir, FILE* out) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (p.stage > 1) {
        std::ostringstream said, bad;
        if (game::RunSaveTool({"write", (dir / "playInfo.fun").string(),
                               "openStage=" + std::to_string(p.stage), "tutorialDone=true"},
                              said, bad) != 0) {
            std::fprintf(stderr, "rival_watch: the save could not be written: %s\n", bad.str().c_str());
            return 1;
        }
    }
    engine::RunOptions opts;
    opts.headless = true;
    opts.quiet = true;
    opts.bot = true;
    opts.botProfile = o.profile;
    opts.seed = static_cast<uint64_t>(p.seed);
    opts.stages = p.stages;
    opts.seconds = kPlaySecondsCap * p.stages;
    opts.dataDir = dir.string();
    opts.contentDir = o.content;
    game::GameSession session;
    std::string err;
    if (!session.Configure(opts, nullptr, err) || !session.LoadFirstScene()) {
        std::fprintf(stderr, "rival_watch: the game cannot start: %s%s\n", err.c_str(),
                     session.startupError().c_str());
        return 1;
    }
    game::RivalWatch watch(session.world());
    session.world().AddSystem(engine::Phase::AfterLateUpdate, [&watch] { watch.Step(); });
    engine::RunHeadless(session.world(), opts,
                        [&session] { return session.Done() || session.SceneLoadFailed(); });
    double total = 0;
    int ended = 0;
    for (const game::RivalStandstill& s : watch.standstills()) {
        std::fprintf(out, "%s\n", StandJson(s, p).dump().c_str());
        total += s.seconds;
        ended += s.untilTheEnd;
    }
    std::string winner;
    if (game::PlayerBot* bot = session.bot(); bot && !bot->records().empty())
        winner = bot->records().back().winner;
    nlohmann::json play = {{"play", {{"stage", p.stage}, {"seed", p.seed}, {"stages", p.stages}}},
                           {"winner", winner},
                           {"longest", watch.longestSeconds()},
                           {"standing_total", total},
                           {"standing_at_the_end", ended}};
    std::fprintf(out, "%s\n", play.dump().c_str());
    std::fflush(out);
    fs::remove_all(dir, ec);
    return 0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: rival_watch [--stages A-B | --from-boot N] [--seeds A-B] [--jobs N] "
                             "[--profile NAME] [--content DIR] [--fail-over S] [--quiet]\n");
        return 2;
    }
    std::vector<Play> plays;
    if (o.fromBoot)
        for (int se = o.firstSeed; se <= o.lastSeed; ++se)
            plays.push_back({1, se, o.fromBoot});
    else
        for (int st = o.firstStage; st <= o.lastStage; ++st)
            for (int se = o.firstSeed; se <= o.lastSeed; ++se)
                plays.push_back({st, se, 1});
    const fs::path scratch = fs::temp_directory_path() / ("rival-watch-" + std::to_string(getpid()));
    // Each play runs in a child of its own: the game keeps statics across scene loads, and a fresh
    // process starts every play from the same slate as `haultown` does.
    std::map<pid_t, std::pair<size_t, FILE*>> running;
    std::vector<std::string> outputs(plays.size());
    size_t next = 0;
    int failed = 0;
    auto collect = [&](pid_t pid, int status) {
        auto it = running.find(pid);
        if (it == running.end()) return;
        auto [index, file] = it->second;
        std::rewind(file);
        std::string text;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;)
            text.append(buf, n);
        std::fclose(file);
        outputs[index] = text;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed++;
        running.erase(it);
    };
    while (next < plays.size() || !running.empty()) {
        while (next < plays.size() && static_cast<int>(running.size()) < o.jobs) {
            FILE* file = std::tmpfile();
            if (!file) {
                std::perror("rival_watch: tmpfile");
                return 1;
            }
            std::fflush(nullptr);
            pid_t pid = fork();
            if (pid == 0) {
                int rc = PlayOne(plays[next], o, scratch / std::to_string(next), file);
                std::fflush(nullptr);
                _exit(rc);
            }
            if (pid < 0) {
                std::perror("rival_watch: fork");
                return 1;
            }
            running[pid] = {next++, file};
        }
        int status = 0;
        pid_t pid = wait(&status);
        if (pid > 0) collect(pid, status);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);

    std::vector<double> totals;
    int longStands = 0, endedStanding = 0, playsWithLong = 0, overLimit = 0;
    for (const std::string& text : outputs) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded()) continue;
            bool tell = !o.quiet;
            if (j.contains("play")) {
                totals.push_back(j["standing_total"].get<double>());
                endedStanding += j["standing_at_the_end"].get<int>() > 0;
                playsWithLong += j["longest"].get<double>() > kLongStandSeconds;
                tell = true;
            } else {
                const double seconds = j["seconds"].get<double>();
                longStands += seconds > kLongStandSeconds;
                const bool over = o.failOver > 0 && seconds > o.failOver;
                overLimit += over;
                tell |= over;
            }
            if (tell) std::printf("%s\n", line.c_str());
        }
    }
    nlohmann::json figures = {{"plays", plays.size()},
                              {"failed", failed},
                              {"stands_over_5s", longStands},
                              {"plays_with_a_stand_over_5s", playsWithLong},
                              {"plays_ending_with_a_rival_standing", endedStanding},
                              {"median_standing_seconds_per_play", Median(totals)},
                              {"total_standing_seconds", [&] {
                                   double t = 0;
                                   for (double v : totals)
                                       t += v;
                                   return t;
                               }()}};
    std::printf("%s\n", figures.dump().c_str());
    if (failed) return 1;
    if (overLimit) {
        std::fprintf(stderr, "rival_watch: %d stand(s) over %g s\n", overLimit, o.failOver);
        return 3;
    }
    return 0;
}
