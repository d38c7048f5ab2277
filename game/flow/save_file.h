#pragma once

#include "game/flow/save_data.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace game {

// Reading and writing the save file. These helpers log nothing themselves: they hand back a status and
// a message for the caller's log.

struct SaveWriteResult {
    bool ok = false;
    std::string message; // why the save failed; empty on success
};

// Writes `bytes` to `path` so that a crash or power cut leaves either the old file or the new one, never
// a mix: the bytes go to path + ".tmp", which is flushed to disk, renamed over `path`, and the folder
// is flushed so the rename itself survives.
SaveWriteResult WriteSaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

enum class SaveReadStatus {
    Ok,       // `data` holds the record
    NotFound, // no file at the path: a fresh start
    Damaged,  // the file could not be read as a save; it has been moved aside (see message)
};

struct SaveReadResult {
    SaveReadStatus status = SaveReadStatus::NotFound;
    std::optional<SaveData> data;
    std::string message; // empty when Ok
};

// The message for a missing save file, logged as an error by the caller.
std::string SaveFileNotFoundMessage(const std::string& path);

// Suffix of the copy a damaged save file is moved to, so that the next save does not overwrite it.
inline constexpr const char* kDamagedSaveSuffix = ".damaged";

// Reads and decodes the save file at `path`. A file that exists but does not decode is renamed to
// path + ".damaged" (replacing an older one) before returning Damaged; the message names the file, the
// reason and where it went.
SaveReadResult ReadSaveFile(const std::string& path);

} // namespace game
