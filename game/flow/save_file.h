#pragma once

#include "game/flow/save_data.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace game {

// Reading and writing the save file. These helpers log nothing themselves: they hand back a status and
// a message for the caller's log.

struct SaveWriteResult {
    bool ok = false;
    std::string message; // why the save failed; empty on success
    int error = 0;       // the errno of the step that failed; 0 on success
};

// Why a data folder cannot take a save, in words for the player ("is a file, not a folder", "is on a
// read-only disk", "the disk is full"), from the errno of a failed save.
std::string SaveFailureReason(int error);

// Writes `bytes` to `path` so that a crash or power cut leaves either the old file or the new one, never
// a mix: the bytes go to path + ".tmp", which is flushed to disk, renamed over `path`, and the folder
// is flushed so the rename itself survives.
SaveWriteResult WriteSaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

enum class SaveReadStatus {
    Ok,       // `data` holds the record
    NotFound, // no file at the path: a fresh start
    Damaged,  // the file could not be read as a save; it has been moved aside (see message)
    NoFolder, // the data folder is not a folder (a file stands in its place): nothing to read, and
              // saves cannot be written either
};

struct SaveReadResult {
    SaveReadStatus status = SaveReadStatus::NotFound;
    std::optional<SaveData> data;
    std::string message; // empty when Ok
};

// The message for a missing save file, logged as an error by the caller.
std::string SaveFileNotFoundMessage(const std::string& path);

// The game's own limit on a save file's size: a save is a few hundred bytes, and anything far larger
// is not one and is not read into memory.
inline constexpr std::size_t kMaxSaveFileBytes = 1 << 20;

// Reads the bytes of a save file without judging them: an empty string with `bytes` filled, or why the
// file cannot be read as one (a folder, a device, over the size limit). `missing` is set when there is
// no file at all.
std::string ReadSaveBytes(const std::string& path, std::vector<std::uint8_t>& bytes, bool& missing);

// Suffix of the copy a damaged save file is moved to, so that the next save does not overwrite it.
inline constexpr const char* kDamagedSaveSuffix = ".damaged";
// Damaged copies kept: path + ".damaged" is the newest, then ".damaged.1" up to ".damaged.4", the
// oldest dropped first.
inline constexpr int kDamagedSaveCopies = 5;
// The name of the damaged copy that is `age` damages older than the newest (0: path + ".damaged").
std::string DamagedSavePath(const std::string& path, int age);

// Reads and decodes the save file at `path`. A file that exists but does not decode is renamed to
// path + ".damaged" (older damaged copies move one number up) before returning Damaged; the message
// names the file, the reason and where it went. A data folder that is a file gives NoFolder.
SaveReadResult ReadSaveFile(const std::string& path);

} // namespace game
