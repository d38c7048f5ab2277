#pragma once
// The balancing run's plays: one game process per profile, seed and stage, a few at a time, each from a
// save that opens that stage, each telling its stage in one line of JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace balance {

struct Play {
    std::string profile;
    int stage = 1;
    uint64_t seed = 1;
};

struct RivalResult {
    std::string kind;
    int delivered = 0;
    int deliveries = 0;
};

struct RunResult {
    Play play;
    bool ok = false;
    std::string error; // why not
    bool playerWon = false;
    std::string winner;
    double seconds = 0;
    int delivered = 0;
    int diamonds = 0; // paid for the stage (the run starts with none)
    int goal = 0;
    int deliveries = 0;
    std::vector<RivalResult> rivals;
};

// Reads a game's stage line into the result; false (with err) when it is not one.
bool ReadStageLine(const std::string& line, RunResult& out, std::string& err);

struct RunPlan {
    std::string game;         // the haultown binary
    std::string contentDir;   // empty: the binary's own
    std::string scratchDir;   // data folders and outputs of the plays
    int jobs = 4;             // processes at once
    int randomRivalKinds = 4; // rival templates a random stage draws from
    int finalStage = 17;      // the last authored stage
};

// The save-writing options for a play of that stage: nothing for stage 1 (a first start, tutorial and
// all), the stage and the tutorial done from stage 2 on, and past the last authored stage a scene and
// rivals drawn from the seed.
std::vector<std::string> SaveFields(const Play& play, const RunPlan& plan);

// Plays every play; progress(done, total) after each. Results come in the plays' order.
std::vector<RunResult> RunAll(const std::vector<Play>& plays, const RunPlan& plan,
                              void (*progress)(size_t done, size_t total) = nullptr);

} // namespace balance
