#pragma once
// The window shell's own options, which reach it through RunOptions::extra:
//   --screenshot FILE.png --at-frame N   draw N frames, write the last one as PNG and exit
#include <string>
#include <vector>

namespace engine {

struct ShellOptions {
    std::string screenshot; // empty: no screenshot
    long long atFrame = 1;
    // Benchmarks: step a fixed 1/60 s every frame as fast as the machine goes (no vsync, no frame hold,
    // no pause on focus loss). Not a command-line option.
    bool fixedStep = false;
};

// Joins "--screenshot FILE" and "--at-frame N" into "--screenshot=FILE" and "--at-frame=N", so that the
// option parser keeps them for the shell.
std::vector<std::string> JoinShellArgs(int argc, const char* const* argv);

// Reads the shell's options out of the extra ones (others are left for their facilities); false with
// err set on a malformed one.
bool ParseShellOptions(const std::vector<std::string>& extra, ShellOptions& out, std::string& err);

std::string ShellOptionsHelp();

} // namespace engine
