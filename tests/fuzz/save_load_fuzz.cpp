// libFuzzer target for the game manager's load path: the bytes become the save file a fresh "Game" scene
// reads, and the game must come out playable whatever they hold (see save_load_harness.h). Start it
// from the corpus save_codec_seeds writes.
#include "fuzz/save_load_harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("haultown-load-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    const std::string problem =
        fuzz::CheckLoadPath(std::span(data, size), std::string(HT_TEST_DIR) + "/game/flow/content", dir);
    if (!problem.empty()) {
        std::fprintf(stderr, "the game did not come out playable: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
