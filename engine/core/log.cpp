/*
 * Counts each line, remembers the last error, then sends the line to the sink or standard error.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    // Held while the sink runs too, so a sink must not write to the same log.
    std::lock_guard<std::mutex> hold(mu_);
    counts_[static_cast<int>(level)]++;
    if (level == LogLevel::Error) lastError_.assign(text);
    if (sink_) {
        sink_(level, text);
        return;
    }
    if (quiet_ && level == LogLevel::Info) return;
    std::fprintf(stderr, "%s: %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

} // namespace engine
