#pragma once
// What the tests read from a bot run of the game binary: its stage lines and its save file.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// One stage line of a bot run.
struct StageLine {
    int stage = 0;
    std::string profile; // how the bot played
    std::string winner;
    bool playerWon = false;
    double seconds = 0;
    int delivered = 0;
    int diamonds = -1; // -1: the run ended before the result was settled
    int goal = 0;
    int deliveries = 0; // the player's loads
    std::vector<std::string> rivalKinds;
    std::vector<int> rivalDelivered, rivalDeliveries;
    std::vector<std::string> skins; // owned once the result is settled
};

// Reads a stage line; nothing (with err) when it is not one, field names, order and types included.
std::optional<StageLine> ParseStageLine(const std::string& line, std::string& err);

// The fields of the save file the tests follow.
struct SavedProgress {
    int openStage = 0;
    int diamond = 0;
    bool tutorialDone = false;
};

// The save file of a data folder as the game's own tool reads it (`haultown save dump`); nothing (with
// err) when the tool fails or prints something else.
std::optional<SavedProgress> DumpSave(const std::string& binary, const std::filesystem::path& dataDir,
                                      std::string& err);

// The options of a headless bot run that stops after `stages` stages; an empty profile leaves the bot's
// default.
std::vector<std::string> BotArgs(int seed, int stages, const std::filesystem::path& dataDir,
                                 const std::string& profile = "");

} // namespace e2e
