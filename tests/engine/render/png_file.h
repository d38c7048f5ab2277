#pragma once
// PNG files for the render tests: a scratch path of this process's own, and a file read back.
#include <cstdint>
#include <filesystem>
#include <stb_image.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace testpng {

inline std::string TempPng(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("ht_") + name + "_" + std::to_string(getpid()) + ".png"))
        .string();
}

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int yFromTop) const { return &px[(static_cast<size_t>(yFromTop) * w + x) * 4]; }
};

inline Decoded Load(const std::string& path) {
    Decoded d;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &d.w, &d.h, &n, 4);
    if (data) {
        d.px.assign(data, data + static_cast<size_t>(d.w) * d.h * 4);
        stbi_image_free(data);
    }
    return d;
}

} // namespace testpng
