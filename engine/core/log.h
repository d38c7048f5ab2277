#pragma once
// Debug log lines at three levels, written to standard error as UTF-8 unless a sink captures them.
// Safe to write from any thread (platform callbacks log too).
#include <atomic>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    // Replaces the output (tests capture lines this way); an empty sink restores standard error.
    void SetSink(Sink sink) {
        std::lock_guard<std::mutex> hold(mu_);
        sink_ = std::move(sink);
    }
    // Lines below this level are dropped (counted all the same).
    void SetQuiet(bool quiet) {
        std::lock_guard<std::mutex> hold(mu_);
        quiet_ = quiet;
    }
    int count(LogLevel level) const { return counts_[static_cast<int>(level)].load(); }
    // The text of the last error line (empty before the first), for a screen that must show it.
    std::string lastError() const {
        std::lock_guard<std::mutex> hold(mu_);
        return lastError_;
    }

private:
    mutable std::mutex mu_;
    Sink sink_;
    std::string lastError_;
    bool quiet_ = false;
    std::atomic<int> counts_[3] = {0, 0, 0};
};

const char* LevelName(LogLevel level);

// Concatenates anything streamable into one string: Cat("stage ", 3, " ready").
template <class... Args>
std::string Cat(const Args&... args) {
    std::ostringstream s;
    (s << ... << args);
    return s.str();
}

} // namespace engine
