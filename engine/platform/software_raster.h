#pragma once
// How many threads Mesa's software rasteriser (llvmpipe) draws with. Left to itself it starts one per
// processor the program may run on and wakes them all for every batch of drawing, which costs more than
// it gains for a phone-sized window on a machine with many processors. Before the window opens the shell
// chooses a few, unless the user has chosen (LP_NUM_THREADS): the variable is read by that rasteriser
// alone, so a hardware driver is untouched.
#include <optional>
#include <string>

namespace engine {

// Threads the software rasteriser draws a 720×1280 window with at 60 frames a second with room to
// spare (measured: more only add the cost of waking them).
inline constexpr int kSoftwareRasterThreads = 4;
// The variable the rasteriser reads its thread count from.
inline constexpr const char* kSoftwareRasterThreadsVariable = "LP_NUM_THREADS";

// The thread count for a program that may run on this many processors: kSoftwareRasterThreads, or
// fewer where there are fewer processors; none (the rasteriser's own choice) for a single processor.
std::optional<int> SoftwareRasterThreadsFor(int processors);

// Sets the variable for this process when it is unset or empty, from the processors this process may
// run on; call before the GL driver loads. Returns a one-line account of the count in force (the user's
// or ours), or nothing when the rasteriser is left to choose.
std::optional<std::string> ChooseSoftwareRasterThreads();

// Whether a GL_RENDERER string names the software rasteriser the variable is for.
bool IsSoftwareRasteriser(const char* glRenderer);

} // namespace engine
