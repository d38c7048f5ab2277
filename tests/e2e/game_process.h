#pragma once
// The game binary run as a separate process: its standard output read line by line as it is written,
// its standard error kept in a file for failure messages, and the process paused, resumed or killed
// between two lines.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

class GameProcess {
public:
    GameProcess() = default;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    // A process still running is killed.
    ~GameProcess();

    // Starts `binary args...`; false (with err) when the process cannot be started.
    bool Start(const std::string& binary, const std::vector<std::string>& args,
               const std::filesystem::path& stderrFile, std::string& err);
    // The next whole line of standard output, without its newline; nothing once the output has closed
    // or when no line came within the timeout.
    std::optional<std::string> NextLine(std::chrono::milliseconds timeout);
    // Everything after the lines read so far, up to the output's end (or the timeout).
    std::string RestOfOutput(std::chrono::milliseconds timeout);
    // SIGSTOP, returning once the process is stopped; false if it is gone.
    bool Pause();
    bool Resume();
    // SIGKILL, then reaps the process.
    void Kill();
    // Waits for the end of the process: its exit code, or 128 + the signal that ended it; -1 if it is
    // still running after the timeout (it is then killed).
    int Wait(std::chrono::milliseconds timeout);
    // What the process wrote to standard error so far.
    std::string Stderr() const;

private:
    bool FillBuffer(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int out_ = -1;
    bool closed_ = false;
    std::string buffer_;
    std::filesystem::path stderrFile_;
};

// Runs `binary args...` to its end and returns its standard output, or nothing when it does not exit
// with 0 within the timeout (err then says why).
std::optional<std::string> RunToEnd(const std::string& binary, const std::vector<std::string>& args,
                                    const std::filesystem::path& stderrFile,
                                    std::chrono::milliseconds timeout, std::string& err);

} // namespace e2e
