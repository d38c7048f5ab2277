// content_check CONTENT_DIR: loads every scene and template of the content folder with the game's types
// and lists what the game's code expects and does not find. Exit status 1 when anything is wrong.
#include "tools/content_check/folder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: content_check CONTENT_DIR\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(argv[1], ec)) {
        std::fprintf(stderr, "content_check: %s is not a folder\n", argv[1]);
        return 2;
    }
    // Scenes read the save file on load: give them a scratch folder.
    auto scratch =
        std::filesystem::temp_directory_path() / ("haultown-content-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch, ec);
    contentcheck::Findings f = contentcheck::CheckContentFolder(argv[1], scratch.string());
    std::filesystem::remove_all(scratch, ec);
    for (const std::string& p : f.problems)
        std::printf("%s\n", p.c_str());
    std::printf("content_check: %zu problem(s)\n", f.problems.size());
    return f.problems.empty() ? 0 : 1;
}
