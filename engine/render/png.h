#pragma once
// Screenshots: RGBA pixels as read back from the GPU (bottom row first) written as a PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp,
              std::string& err);

} // namespace engine
