// The save fuzzers' starting corpus through the game manager's load path, in every test run: each
// record, sane or absurd, leaves a game that can be played (the fuzzer, tests/fuzz, goes on from here).
#include "fuzz/save_load_harness.h"
#include "fuzz/save_seeds.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(SaveCorpus, EverySeedLoadsIntoAPlayableGame) {
    const auto dir = std::filesystem::temp_directory_path() / ("haultown-corpus-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string content = std::string(HT_TEST_DIR) + "/game/flow/content";
    std::vector<fuzz::Bytes> inputs = fuzz::SaveSeeds();
    inputs.push_back({});                                  // an empty file: a fresh start
    inputs.push_back({'n', 'o', 't', ' ', 'a', 'n', 'y'}); // not a save: a fresh start
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(i));
        EXPECT_EQ(fuzz::CheckLoadPath(inputs[i], content, dir.string()), "");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
