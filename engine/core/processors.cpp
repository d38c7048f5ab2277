/*
 * Counts usable processors from the calling thread's affinity mask on Linux, otherwise from the
 * standard library's hardware count.
 */
#include "engine/core/processors.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

int UsableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    // Also reached when the affinity call fails; hardware_concurrency may return 0 for unknown,
    // which becomes 1 here.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace engine
