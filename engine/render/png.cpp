/*
 * Writes a four-channel picture stored bottom row first as a PNG, reporting failure through err.
 */
#include "engine/render/png.h"

#include <cstring>
#include <stb_image_write.h>

namespace engine {

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& px, std::string& err) {
    // Widened to size_t before multiplying, so a large picture cannot overflow int.
    if (w <= 0 || h <= 0 || px.size() < static_cast<size_t>(w) * h * 4) {
        err = "no picture to write";
        return false;
    }
    // PNG rows run top to bottom.
    const size_t stride = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> rows(stride * h);
    // With h = 3, rows 0, 1, 2 are copied from 2, 1, 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(&rows[stride * y], &px[stride * (h - 1 - y)], stride);
    if (!stbi_write_png(path.c_str(), w, h, 4, rows.data(), static_cast<int>(stride))) {
        err = path + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace engine
