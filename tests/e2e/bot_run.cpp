/*
 * Builds the command line of a bot run and reads back its stage lines and its save. Both readers
 * parse without exceptions and check each field's presence and type before converting it, so
 * malformed output comes back as nullopt with a message in err and does not throw out of the test.
 * The save is read by running the game binary's own dump command, which leaves the file format to
 * the game. The functions share no state.
 */
#include "e2e/bot_run.h"

#include "e2e/game_process.h"

#include <chrono>

namespace e2e {

std::optional<StageLine> ParseStageLine(const std::string& line, std::string& err) {
    // ordered_json keeps the keys as they stand in the line, where plain json would sort them and
    // hide their order. The false turns parse errors into a discarded value.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        err = "not a JSON object: " + line;
        return std::nullopt;
    }
    std::vector<std::string> got;
    for (auto it = j.begin(); it != j.end(); ++it)
        got.push_back(it.key());
    const std::vector<std::string> order{"stage",      "profile",   "winner",   "player_won",
                                         "seconds",    "delivered", "diamonds", "goal",
                                         "deliveries", "rivals",    "skins"};
    // A missing, extra or swapped field fails here, so each lookup by name below finds its key. A
    // field added to the game's stage line has to be added to this list at the same position.
    if (got != order) {
        err = "not the fields of a stage line, in order: " + line;
        return std::nullopt;
    }
    // Integer fields refuse 3.0, while seconds takes both 61 and 61.5.
    if (!j["stage"].is_number_integer() || !j["delivered"].is_number_integer() ||
        !j["diamonds"].is_number_integer() || !j["seconds"].is_number() || !j["winner"].is_string() ||
        !j["player_won"].is_boolean() || !j["profile"].is_string() || !j["goal"].is_number_integer() ||
        !j["deliveries"].is_number_integer() || !j["rivals"].is_array() || !j["skins"].is_array()) {
        err = "a field of the stage line has the wrong type: " + line;
        return std::nullopt;
    }
    StageLine s;
    s.stage = j["stage"].get<int>();
    s.winner = j["winner"].get<std::string>();
    s.playerWon = j["player_won"].get<bool>();
    s.seconds = j["seconds"].get<double>();
    s.delivered = j["delivered"].get<int>();
    s.diamonds = j["diamonds"].get<int>();
    s.profile = j["profile"].get<std::string>();
    s.goal = j["goal"].get<int>();
    s.deliveries = j["deliveries"].get<int>();
    for (const auto& r : j["rivals"]) {
        // Each contains must come before its lookup: r is const, and operator[] on a const json
        // object must not be given a key that is absent.
        if (!r.is_object() || !r.contains("kind") || !r["kind"].is_string() || !r.contains("delivered") ||
            !r["delivered"].is_number_integer() || !r.contains("deliveries") ||
            !r["deliveries"].is_number_integer()) {
            err = "a rival of the stage line is not {kind, delivered, deliveries}: " + line;
            return std::nullopt;
        }
        // The three vectors grow together, so one index means the same rival in all of them;
        // ExpectSettled relies on that.
        s.rivalKinds.push_back(r["kind"].get<std::string>());
        s.rivalDelivered.push_back(r["delivered"].get<int>());
        s.rivalDeliveries.push_back(r["deliveries"].get<int>());
    }
    for (const auto& k : j["skins"]) {
        if (!k.is_string()) {
            err = "a skin of the stage line is not a name: " + line;
            return std::nullopt;
        }
        s.skins.push_back(k.get<std::string>());
    }
    return s;
}

std::optional<SavedProgress> DumpSave(const std::string& binary, const std::filesystem::path& dataDir,
                                      std::string& err) {
    const std::filesystem::path file = dataDir / "playInfo.fun";
    // The log goes beside the data folder and not into it, because the kill test expects the save
    // to be the only file there. With root/data as the folder, the log is root/dump.log.
    std::optional<std::string> out =
        RunToEnd(binary, {"save", "dump", file.string()}, dataDir.parent_path() / "dump.log",
                 std::chrono::seconds(60), err);
    if (!out) return std::nullopt;
    const nlohmann::json j = nlohmann::json::parse(*out, nullptr, false);
    // Unlike a stage line, the dump may hold further fields in any order; only these three are
    // checked.
    if (j.is_discarded() || !j.is_object() || !j.contains("openStage") ||
        !j["openStage"].is_number_integer() || !j.contains("diamond") || !j["diamond"].is_number_integer() ||
        !j.contains("tutorialDone") || !j["tutorialDone"].is_boolean()) {
        err = "save dump of " + file.string() + " is not a save record: " + *out;
        return std::nullopt;
    }
    // The values are matched by position, so their order must follow the members of SavedProgress.
    return SavedProgress{j["openStage"].get<int>(), j["diamond"].get<int>(), j["tutorialDone"].get<bool>()};
}

// Each option and its value are separate elements. Nine stages, for example, give --seconds 5400.
std::vector<std::string> BotArgs(int seed, int stages, const std::filesystem::path& dataDir,
                                 const std::string& profile) {
    // Game time is bounded by the stage count; the time cap only stops a run that hangs in a stage.
    std::vector<std::string> args{"--headless", "--bot",
                                  "--seed",     std::to_string(seed),
                                  "--stages",   std::to_string(stages),
                                  "--seconds",  std::to_string(600 * stages),
                                  "--data-dir", dataDir.string(),
                                  "--quiet"};
    // An empty profile drops the option altogether, so the game does not receive an empty name.
    if (!profile.empty()) {
        args.push_back("--bot-profile");
        args.push_back(profile);
    }
    return args;
}

} // namespace e2e
