/*
 * Picks a thread count for the software rasteriser and passes it on through the environment, where
 * a value the user has set wins.
 */
#include "engine/platform/software_raster.h"

#include "engine/core/log.h"
#include "engine/core/processors.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace engine {

std::optional<int> SoftwareRasterThreadsFor(int processors) {
    // 1 processor gives none, 2 give 2, and 16 give 4.
    if (processors <= 1) return std::nullopt;
    return std::min(processors, kSoftwareRasterThreads);
}

bool IsSoftwareRasteriser(const char* glRenderer) {
    // Looks for the name anywhere in the string, and a null string counts as no match.
    return glRenderer && std::string_view(glRenderer).find("llvmpipe") != std::string_view::npos;
}

std::optional<std::string> ChooseSoftwareRasterThreads() {
    if (const char* own = std::getenv(kSoftwareRasterThreadsVariable); own && *own)
        return Cat("software rasteriser threads: ", own, " (", kSoftwareRasterThreadsVariable, " as set)");
    const int processors = UsableProcessors();
    const std::optional<int> threads = SoftwareRasterThreadsFor(processors);
    if (!threads) return std::nullopt;
    // The overwrite flag matters when the variable exists but is empty, which the check above
    // treats as unset.
    setenv(kSoftwareRasterThreadsVariable, std::to_string(*threads).c_str(), 1);
    return Cat("software rasteriser threads: ", *threads, " of ", processors, " processors (set ",
               kSoftwareRasterThreadsVariable, " to choose)");
}

} // namespace engine
