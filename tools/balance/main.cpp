// balance: plays every stage with each bot profile over many seeds, a few game processes at a time, and
// writes the designer's report (report.html with its charts), the figures as text (table.txt) and every
// play's stage line (plays.jsonl).
//
//   build/release/tools/balance [--seeds 20] [--first-seed 1] [--stages 1-18] [--profiles strong,new-person]
//                               [--jobs 4] [--game BIN] [--content DIR] [--out DIR]
//
// Use the release build: a stage plays in well under a second there.
#include "tools/balance/balance_report.h"
#include "tools/balance/balance_runs.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// The whole string must be a number. Text left over after the digits ("12x"), an empty string and
// a value too large for int all fail, though "12x" has already put 12 in out by then.
bool ParseInt(const std::string& s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "1-5,17,18" as a list of stages.
bool ParseStages(const std::string& s, std::vector<int>& out) {
    // Starting from an empty list lets --stages replace the default stages rather than add to
    // them.
    out.clear();
    size_t at = 0;
    // Using <= gives a trailing comma one more, empty part, which ParseInt refuses: "1-5," is an
    // error, not stages 1 to 5.
    while (at <= s.size()) {
        size_t comma = s.find(',', at);
        std::string part = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // The split is at the first dash, so "-3" has an empty left side and "1-5-7" has "5-7" on
        // its right; ParseInt refuses both.
        size_t dash = part.find('-');
        int a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!ParseInt(part, a)) return false;
            b = a;
        } else if (!ParseInt(part.substr(0, dash), a) || !ParseInt(part.substr(dash + 1), b)) {
            return false;
        }
        // Backward ranges such as "5-1" are refused, and the upper limit bounds how far one range
        // can grow the list. Repeats are kept: "3,3" plays stage 3 twice.
        if (a < 1 || b < a || b > 1000) return false;
        for (int i = a; i <= b; ++i)
            out.push_back(i);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return !out.empty();
}

// Unlike ParseStages, this drops empty parts: "strong,,new-person," gives two names and "," gives
// none, which main then refuses.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= s.size()) {
        size_t comma = s.find(',', at);
        std::string part = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!part.empty()) out.push_back(part);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

// Returns the exit status for bad arguments, so main can report and leave in one statement. Status
// 1 is kept for plays that ended in errors.
int Usage(const char* why) {
    std::fprintf(stderr,
                 "balance: %s\nusage: balance [--seeds N] [--first-seed S] [--stages 1-18] "
                 "[--profiles strong,new-person] [--jobs 4] [--game BIN] [--content DIR] [--out DIR]\n",
                 why);
    return 2;
}

// Called back by RunAll. With 45 plays it prints at 20, 40 and 45; stderr keeps these lines out of
// the table on stdout.
void Progress(size_t done, size_t total) {
    if (done == total || done % 20 == 0) std::fprintf(stderr, "balance: %zu/%zu plays\n", done, total);
}
} // namespace

int main(int argc, char** argv) {
    // The defaults hang on the program's own place: from build/release/tools/balance, the game is
    // build/release/game/haultown and the output folder is build/release/balance.
    const fs::path here = fs::absolute(fs::path(argv[0])).parent_path();
    balance::RunPlan plan;
    plan.game = (here.parent_path() / "game" / "haultown").string();
    fs::path out = here.parent_path() / "balance";
    int seeds = 20, firstSeed = 1;
    std::vector<int> stages;
    ParseStages("1-18", stages);
    std::vector<std::string> profiles{"strong", "new-person"};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes exactly one value, so the loop eats arguments in pairs, and a lone
        // last argument is an error whatever it is.
        if (i + 1 >= argc) return Usage(("missing value for " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--seeds") {
            if (!ParseInt(v, seeds) || seeds < 1) return Usage("--seeds wants a count");
        } else if (a == "--first-seed") {
            if (!ParseInt(v, firstSeed) || firstSeed < 0) return Usage("--first-seed wants a number");
        } else if (a == "--stages") {
            if (!ParseStages(v, stages)) return Usage("--stages wants a list like 1-5,17");
        } else if (a == "--profiles") {
            profiles = Split(v);
            if (profiles.empty()) return Usage("--profiles wants names");
        } else if (a == "--jobs") {
            if (!ParseInt(v, plan.jobs) || plan.jobs < 1 || plan.jobs > 64)
                return Usage("--jobs wants 1 to 64");
        } else if (a == "--game") {
            plan.game = v;
        } else if (a == "--content") {
            plan.contentDir = fs::absolute(v).string();
        } else if (a == "--out") {
            out = v;
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    // Checked before any folder is made, so a wrong --game leaves nothing on disk.
    if (access(plan.game.c_str(), X_OK) != 0) return Usage(("no game binary at " + plan.game).c_str());
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) return Usage(("cannot make " + out.string()).c_str());
    plan.scratchDir = (out / "plays").string();

    // One play for each profile, stage and seed. The defaults give 2 x 18 x 20 = 720, and every
    // profile meets the same seeds on a stage, which keeps their figures comparable.
    std::vector<balance::Play> todo;
    for (const std::string& p : profiles)
        for (int st : stages)
            for (int s = 0; s < seeds; ++s)
                todo.push_back({p, st, static_cast<uint64_t>(firstSeed + s)});
    // A steady clock, so a change of the system time during a long run cannot distort the
    // duration.
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<balance::RunResult> results = balance::RunAll(todo, plan, Progress);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Everything below works from results, so the scratch folder can go now. A failure to remove
    // it does not fail the run.
    fs::remove_all(plan.scratchDir, ec);

    std::ofstream lines(out / "plays.jsonl");
    for (const balance::RunResult& r : results) {
        // The ordered kind of JSON keeps the keys as written here, so lines are easy to compare.
        // Failed plays get a line too, with ok false and an error key.
        nlohmann::ordered_json j{{"profile", r.play.profile}, {"stage", r.play.stage},
                                 {"seed", r.play.seed},       {"ok", r.ok},
                                 {"winner", r.winner},        {"player_won", r.playerWon},
                                 {"seconds", r.seconds},      {"goal", r.goal},
                                 {"delivered", r.delivered},  {"diamonds", r.diamonds},
                                 {"deliveries", r.deliveries}};
        j["rivals"] = nlohmann::json::array();
        for (const balance::RivalResult& rv : r.rivals)
            j["rivals"].push_back(
                {{"kind", rv.kind}, {"delivered", rv.delivered}, {"deliveries", rv.deliveries}});
        if (!r.ok) j["error"] = r.error;
        lines << j.dump() << "\n";
    }
    const balance::Summary summary = balance::Summarise(results);
    // snprintf cuts the text at 511 characters, so very long paths shorten the sentence but cannot
    // overrun the buffer.
    char about[512];
    std::snprintf(about, sizeof about,
                  "%d seeds from %d, %zu plays with %d processes at a time in %.0f s; game %s%s%s.", seeds,
                  firstSeed, todo.size(), plan.jobs, wall, plan.game.c_str(),
                  plan.contentDir.empty() ? "" : ", content ", plan.contentDir.c_str());
    std::ofstream(out / "report.html") << balance::RenderReport(summary, about);
    const std::string table = balance::RenderTable(summary);
    std::ofstream(out / "table.txt") << table;
    std::fputs(table.c_str(), stdout);
    std::fprintf(stderr, "balance: report in %s\n", (out / "report.html").c_str());
    // The report, table and play lines are written before this, so a run with errors still leaves
    // its output to look into.
    return summary.errors.empty() ? 0 : 1;
}
