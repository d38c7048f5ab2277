#pragma once
// The starting corpus of the save fuzzers (see save_seeds.cpp).
#include <cstdint>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

// Every seed decodes as a save file.
std::vector<Bytes> SaveSeeds();

} // namespace fuzz
