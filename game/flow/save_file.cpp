#include "game/flow/save_file.h"

#include "game/flow/save_codec.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace game {
namespace {

// A save file is a few hundred bytes; anything far larger is not one, and is not read into memory.
constexpr std::size_t kMaxSaveFileBytes = 1 << 20;

std::string ErrorText(int err) {
    return std::generic_category().message(err);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Closes the descriptor on every path out of a function.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the result: on some file systems the data is only checked at close.
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Flushes a folder so that a rename inside it is on disk. File systems that cannot flush a folder
// (EINVAL) have nothing to flush.
int SyncFolder(const std::string& folder) {
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return errno;
    if (::fsync(dir.get()) != 0 && errno != EINVAL) return errno;
    return 0;
}

// Reads the whole file, or says why not. `tooLarge` is set when it exceeds the limit.
int ReadAll(int fd, std::vector<std::uint8_t>& out, bool& tooLarge) {
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (out.size() + static_cast<std::size_t>(n) > kMaxSaveFileBytes) {
            tooLarge = true;
            return 0;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
}

// Why the file at `path` cannot be read as a save, or an empty string with `bytes` filled.
std::string LoadBytes(const std::string& path, std::vector<std::uint8_t>& bytes, bool& missing) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        const int err = errno;
        missing = err == ENOENT;
        return "it could not be opened: " + ErrorText(err);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return "it could not be examined: " + ErrorText(errno);
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (static_cast<std::uint64_t>(info.st_size) > kMaxSaveFileBytes) {
        return "it is " + std::to_string(info.st_size) + " bytes, far more than a save file holds";
    }
    bool tooLarge = false;
    if (const int err = ReadAll(file.get(), bytes, tooLarge); err != 0) {
        return "it could not be read: " + ErrorText(err);
    }
    if (tooLarge) return "it is far larger than a save file";
    return {};
}

} // namespace

std::string SaveFileNotFoundMessage(const std::string& path) {
    return "Save file not found in " + path;
}

SaveWriteResult WriteSaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string tmp = path + ".tmp";
    const auto failed = [&](const std::string& what, int err) {
        ::unlink(tmp.c_str());
        return SaveWriteResult{false, "Could not save to " + path + ": " + what + ": " + ErrorText(err) +
                                          " (the previous save file is unchanged)"};
    };

    FileHandle file(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.valid()) {
        const int err = errno;
        return SaveWriteResult{false, "Could not save to " + path + ": could not create " + tmp + ": " +
                                          ErrorText(err) + " (the previous save file is unchanged)"};
    }
    if (const int err = WriteAll(file.get(), bytes); err != 0) return failed("could not write " + tmp, err);
    if (::fsync(file.get()) != 0) return failed("could not flush " + tmp + " to disk", errno);
    if (const int err = file.Close(); err != 0) return failed("could not close " + tmp, err);
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return failed("could not rename " + tmp + " over it", errno);
    if (const int err = SyncFolder(FolderOf(path)); err != 0) {
        return SaveWriteResult{false, "Saved to " + path + " but could not flush its folder to disk: " +
                                          ErrorText(err) + " (a power cut may bring back the previous save)"};
    }
    return SaveWriteResult{true, {}};
}

SaveReadResult ReadSaveFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    bool missing = false;
    std::string reason = LoadBytes(path, bytes, missing);
    if (missing) return SaveReadResult{SaveReadStatus::NotFound, std::nullopt, SaveFileNotFoundMessage(path)};
    if (reason.empty()) {
        DecodeResult decoded = DecodeSaveData(bytes);
        if (decoded.ok()) return SaveReadResult{SaveReadStatus::Ok, std::move(decoded.data), {}};
        reason = std::move(decoded.error);
    }

    // Keep the damaged file: the next save would otherwise overwrite the only copy of the progress.
    const std::string aside = path + kDamagedSaveSuffix;
    std::string message = "Save file " + path + " is damaged (" + reason + "); ";
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        SyncFolder(FolderOf(path)); // best effort: the move is already visible
        message += "moved it to " + aside + " and starting without it";
    } else {
        message +=
            "could not move it to " + aside + " (" + ErrorText(errno) + "), so the next save replaces it";
    }
    return SaveReadResult{SaveReadStatus::Damaged, std::nullopt, std::move(message)};
}

} // namespace game
