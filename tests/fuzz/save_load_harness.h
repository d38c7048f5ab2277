#pragma once
// Drives the game's own load path with the bytes of a save file: a fresh "Game" scene reads them, then the
// swipe to play opens the stage they name. Whatever the bytes, the game must come out playable: a stage
// number, a random stage and a balance it can play, a stage scene with a stage in it, and a next save
// that holds nothing the load would have to repair.
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

// Empty when the game came out playable, else what went wrong. `contentDir` holds the small test content
// (tests/game/flow/content, three authored stages); `dataDir` is a folder the harness may write.
std::string CheckLoadPath(std::span<const std::uint8_t> bytes, const std::string& contentDir,
                          const std::string& dataDir);

} // namespace fuzz
