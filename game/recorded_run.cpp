/*
 * Writes what a recording keeps of a run and sets up and judges its replay. RecordingHead takes
 * the starting state from a configured session, and RunEnd takes the final one. On the way back
 * PrepareReplay needs no session: it turns the recording into options and a filled data folder,
 * SameContent then checks the session's content, and CompareEnds sets two RunEnd results side by
 * side. The save file links both halves: its bytes travel in the head, but only its hash in the
 * end.
 */
#include "game/recorded_run.h"

#include "engine/platform/headless.h"
#include "engine/platform/record_content_id.h"
#include "engine/platform/replay_player.h"
#include "game/flow/save_system.h"
#include "game/session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace game {

namespace {
namespace fs = std::filesystem;

// The name of the save file in the data folder.
std::string SaveFileName(const engine::World& world) {
    // Only the bare name is kept, so the file can be put into another data folder; PrepareReplay
    // refuses a name with a slash.
    return fs::path(SaveSystem::Path(world)).filename().string();
}

std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives nullopt, while an empty one gives an empty string, so
    // RunEnd can tell a missing save from an empty one.
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The summary's figures that do not depend on the machine or the window (the log's counts differ
// between a window and a headless run).
std::string CheckedSummary(const engine::RunSummary& summary) {
    // The ordered type keeps the keys in the order SummaryJson wrote them. CompareEnds compares
    // the dumped text, so a changed key order counts as a difference even when the figures agree.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(engine::SummaryJson(summary));
    for (const char* k : {"wall_ms", "peak_rss_kb", "warnings", "errors"})
        j.erase(k);
    return j.dump();
}

// A new, empty folder for a replay's files.
bool MakeTempFolder(std::string& out, std::string& err) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "haultown-replay-XXXXXX").string();
    // mkdtemp creates the folder and writes its unique name over the six X's in place, so it needs
    // the string's own buffer. The result goes to out only on success.
    if (!mkdtemp(pattern.data())) {
        err = "cannot make a folder for the replay's files in " + base.string();
        return false;
    }
    out = pattern;
    return true;
}
} // namespace

// Reads the save as it lies on disk at the call, so it must run before play can write a new one.
// When the content cannot be identified, it returns before anything is put in out.
bool RecordingHead(GameSession& session, const engine::RunOptions& opts, const engine::Screen& screen,
                   engine::RecordingHeader& out, std::string& err) {
    engine::World& world = session.world();
    engine::ContentIdentity content = engine::IdentifyContent(world.contentDir());
    if (!content.error.empty()) {
        err = content.error;
        return false;
    }
    out.args = opts.playArgs;
    out.ads = session.adsSettings();
    out.contentId = content.id;
    out.screen = screen;
    const std::string name = SaveFileName(world);
    // A first run has no save yet: files then stays empty, and the replay also starts without one.
    if (std::optional<std::string> bytes = ReadFile(fs::path(world.dataDir()) / name))
        out.files.push_back({name, std::move(*bytes)});
    return true;
}

// Reads the save file from disk, so saves still on their way must be finished first
// (GameSession::FinishSaves), or the hash describes an older state.
engine::RecordedEnd RunEnd(GameSession& session, const engine::RunSummary& summary,
                           const std::vector<std::string>& stageLines) {
    engine::RecordedEnd end;
    end.stages = stageLines;
    end.summary = CheckedSummary(summary);
    const std::string name = SaveFileName(session.world());
    std::optional<std::string> bytes = ReadFile(fs::path(session.world().dataDir()) / name);
    // The entry is added even without a save, as "none", so a save left by only one of the two
    // runs shows up in CompareEnds.
    end.saved.emplace_back(name, bytes ? engine::HashBytes(*bytes) : "none");
    return end;
}

bool PrepareReplay(const engine::RunOptions& cmdline, ReplayPlan& plan, std::string& err) {
    engine::RecordingRead read = engine::ReadRecordingFile(cmdline.replay);
    if (read.status == engine::RecordingStatus::Damaged) {
        err = "the recording " + cmdline.replay + " cannot be replayed: " + read.message;
        return false;
    }
    // A cut-off recording is still played: only the Damaged status stops here, and the caller
    // finds the notice in plan.warning.
    plan.recording = std::move(read.recording);
    if (read.status == engine::RecordingStatus::CutOff)
        plan.warning = "the recording " + cmdline.replay + " is cut short: " + read.message +
                       "; it replays up to its last whole frame, " +
                       std::to_string(plan.recording.frames.size());
    // ReplayOptions leaves its reason in err, which is then wrapped with the recording's name.
    if (!engine::ReplayOptions(plan.recording.header.args, cmdline, plan.opts, err)) {
        err = "the recording " + cmdline.replay + " cannot be replayed: " + err;
        return false;
    }
    // Set after ReplayOptions so that the head's settings are the ones that count; Configure reads
    // them from opts.ads and ignores HT_ADS for a replay.
    plan.opts.ads = plan.recording.header.ads;
    // The run's files go to a folder of their own: a replay never touches the player's progress.
    std::error_code ec;
    // Three cases: no folder given makes a temporary one, a folder with something in it is
    // refused, and an empty or not yet existing one is used.
    if (plan.opts.dataDir.empty()) {
        if (!MakeTempFolder(plan.opts.dataDir, err)) return false;
    } else if (fs::exists(plan.opts.dataDir, ec) && !fs::is_empty(plan.opts.dataDir, ec)) {
        err = "the replay's data folder " + plan.opts.dataDir +
              " is not empty: a replay starts from the recording's files and would overwrite what is "
              "there (give an empty folder, or no --data-dir for a new one)";
        return false;
    }
    fs::create_directories(plan.opts.dataDir, ec);
    for (const engine::RecordedFile& f : plan.recording.header.files) {
        // Only plain names: a recording never writes outside the data folder.
        if (f.name.empty() || f.name.find('/') != std::string::npos || f.name == "." || f.name == "..") {
            err = "the recording " + cmdline.replay + " names a data file \"" + f.name +
                  "\" outside the data folder";
            return false;
        }
        std::ofstream out(fs::path(plan.opts.dataDir) / f.name, std::ios::binary);
        out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
        if (!out) {
            err = "cannot write " + (fs::path(plan.opts.dataDir) / f.name).string();
            return false;
        }
    }
    return true;
}

bool SameContent(GameSession& session, const engine::Recording& recording, std::string& err) {
    const std::string& folder = session.world().contentDir();
    engine::ContentIdentity here = engine::IdentifyContent(folder);
    if (!here.error.empty()) {
        err = here.error;
        return false;
    }
    const std::string& recorded = recording.header.contentId;
    // A recording written by hand may leave the content out: it plays on whatever is there.
    if (recorded.empty()) {
        session.world().log().Warning("replay: the recording does not say which content it was made on; it "
                                      "plays on " + folder + " (" + here.id + ")");
        return true;
    }
    // Only the hash part of the two ids decides, while the message below shows the ids in full.
    if (engine::ContentHashOf(recorded) == engine::ContentHashOf(here.id)) return true;
    err = "the recording was made on other content (" + recorded + ") than " + folder + " (" + here.id +
          "): its replay would not reach its end; start it with --content and the content it was recorded on";
    return false;
}

std::vector<std::string> CompareEnds(const engine::RecordedEnd& recorded,
                                     const engine::RecordedEnd& replayed) {
    std::vector<std::string> out;
    const size_t n = std::max(recorded.stages.size(), replayed.stages.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string a = i < recorded.stages.size() ? recorded.stages[i] : "(none)";
        const std::string b = i < replayed.stages.size() ? replayed.stages[i] : "(none)";
        if (a != b)
            out.push_back("stage line " + std::to_string(i + 1) + ": recorded " + a + ", replayed " + b);
    }
    // Summaries are compared only when both ends have one; a missing summary is not a difference.
    if (recorded.summary && replayed.summary && *recorded.summary != *replayed.summary)
        out.push_back("summary: recorded " + *recorded.summary + ", replayed " + *replayed.summary);
    // Files are paired by name, so one listed on a single side adds no line.
    for (const auto& [name, id] : recorded.saved)
        for (const auto& [name2, id2] : replayed.saved)
            if (name == name2 && id != id2) out.push_back(name + ": recorded " + id + ", replayed " + id2);
    return out;
}

} // namespace game
