#pragma once
// Recording a run of the game and playing it back: what a recording keeps of the game (its options, the
// advertising settings, the content's identity, the save file it starts from; at the end what it printed
// and the save file it left), and the checks a replay makes before and after.
#include "engine/platform/options.h"
#include "engine/platform/record_format.h"

#include <string>
#include <vector>

namespace engine {
struct RunSummary;
}

namespace game {

class GameSession;

// The head of a recording of the run the session is set up for, with the screen the run starts on;
// false with err when the content folder cannot be identified.
bool RecordingHead(GameSession& session, const engine::RunOptions& opts, const engine::Screen& screen,
                   engine::RecordingHeader& out, std::string& err);

// The end of a run as a recording keeps it and a replay compares it: the stage lines it printed, the
// figures of its summary that do not depend on the machine, and the hash of the save file it left.
engine::RecordedEnd RunEnd(GameSession& session, const engine::RunSummary& summary,
                           const std::vector<std::string>& stageLines);

// A replay about to start: its recording, read and checked, and the options to run it with.
struct ReplayPlan {
    engine::Recording recording;
    engine::RunOptions opts;
    std::string warning; // the recording is cut off: how far it goes
};

// Reads the recording of --replay FILE, takes the run's options from it, makes the data folder (an
// empty one given with --data-dir, or a new temporary one) and puts the files the run started from in
// it; false with err (naming the line and frame of a damaged recording) when it cannot replay.
bool PrepareReplay(const engine::RunOptions& cmdline, ReplayPlan& plan, std::string& err);

// Whether the session's content is the content the recording was made on; false with err saying how
// they differ.
bool SameContent(GameSession& session, const engine::Recording& recording, std::string& err);

// The ways the replay's end differs from the recording's (none: it reached the same end).
std::vector<std::string> CompareEnds(const engine::RecordedEnd& recorded,
                                     const engine::RecordedEnd& replayed);

} // namespace game
