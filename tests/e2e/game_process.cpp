/*
 * Runs a program as a child process, with its standard output on a pipe and its standard error in
 * a file. Start sets the pid and the pipe's read end; NextLine and RestOfOutput both take from one
 * buffer that FillBuffer tops up, so text left by one call is served by the next. A positive pid_
 * means a child not yet reaped, and reaping resets it to -1 so that no later signal goes to a
 * reused pid. Output can still be read after Wait has reaped a child that ended by itself, since
 * it is Kill that closes the pipe.
 */
#include "e2e/game_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {
// Folds a wait status into one number, as a shell does: exit code 3 gives 3, death by SIGKILL (9)
// gives 137.
int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
} // namespace

GameProcess::~GameProcess() {
    Kill();
}

bool GameProcess::Start(const std::string& binary, const std::vector<std::string>& args,
                        const std::filesystem::path& stderrFile, std::string& err) {
    if (pid_ > 0) {
        err = "a process is already running";
        return false;
    }
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its standard
    // output lacks the flag and survives the exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        err = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    stderrFile_ = stderrFile;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, reading would never reach the end of the output.
    close(fds[1]);
    // posix_spawn returns the error number itself, so the message uses rc, not errno.
    if (rc != 0) {
        close(fds[0]);
        pid_ = -1;
        err = "cannot start " + binary + ": " + std::strerror(rc);
        return false;
    }
    out_ = fds[0];
    closed_ = false;
    buffer_.clear();
    return true;
}

bool GameProcess::FillBuffer(std::chrono::steady_clock::time_point deadline) {
    if (closed_ || out_ < 0) return false;
    for (;;) {
        // Recomputed each round, so a retry after EINTR does not extend the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{out_, POLLIN, 0};
        const int n = poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        char chunk[4096];
        const ssize_t got = read(out_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes means every write end is closed. A timeout leaves closed_ false, so a later
        // call can read on.
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<size_t>(got));
        return true;
    }
}

std::optional<std::string> GameProcess::NextLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Searched before reading: with "a\nb\nc" buffered, two calls return a and b without
        // waiting, and c stays until its newline comes or RestOfOutput takes it.
        const size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        if (!FillBuffer(deadline)) return std::nullopt;
    }
}

std::string GameProcess::RestOfOutput(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (FillBuffer(deadline)) {
    }
    std::string rest;
    rest.swap(buffer_);
    return rest;
}

bool GameProcess::Pause() {
    if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return false;
    int status = 0;
    // kill can return before the stop takes effect; WUNTRACED makes waitpid report the stop as
    // well as an exit.
    while (waitpid(pid_, &status, WUNTRACED) < 0)
        if (errno != EINTR) return false;
    if (WIFSTOPPED(status)) return true;
    pid_ = -1; // it ended before the signal came
    return false;
}

bool GameProcess::Resume() {
    return pid_ > 0 && kill(pid_, SIGCONT) == 0;
}

void GameProcess::Kill() {
    if (pid_ > 0) {
        // SIGKILL also ends a process that Pause has stopped.
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (out_ >= 0) {
        close(out_);
        out_ = -1;
    }
}

int GameProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            return ExitCode(status);
        }
        if (r < 0 && errno != EINTR) {
            pid_ = -1;
            return -1;
        }
        // Tested after waitpid, so even a zero timeout collects a child that has already ended.
        if (std::chrono::steady_clock::now() >= deadline) {
            Kill();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string GameProcess::Stderr() const {
    std::ifstream in(stderrFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::string> RunToEnd(const std::string& binary, const std::vector<std::string>& args,
                                    const std::filesystem::path& stderrFile,
                                    std::chrono::milliseconds timeout, std::string& err) {
    GameProcess p;
    if (!p.Start(binary, args, stderrFile, err)) return std::nullopt;
    // Drained before waiting, because a child blocked on a full pipe would never exit.
    std::string out = p.RestOfOutput(timeout);
    const int rc = p.Wait(std::chrono::milliseconds(10000));
    if (rc != 0) {
        err = binary + " ended with " + std::to_string(rc) + "; standard error:\n" + p.Stderr();
        return std::nullopt;
    }
    return out;
}

} // namespace e2e
