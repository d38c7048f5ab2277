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

// Whether the folder that should hold `path` is something else (a file in its place).
bool FolderIsNotAFolder(const std::string& path) {
    struct stat info {};
    return ::stat(FolderOf(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace

std::string ReadSaveBytes(const std::string& path, std::vector<std::uint8_t>& bytes, bool& missing) {
    missing = false;
    // O_NONBLOCK: opening a pipe with no writer must not hang; it is refused below as not a file.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) {
        const int err = errno;
        missing = err == ENOENT;
        return "it could not be opened: " + ErrorText(err);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return "it could not be examined: " + ErrorText(errno);
    if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file (a device, a pipe or a socket)";
    if (static_cast<std::uint64_t>(info.st_size) > kMaxSaveFileBytes) {
        return "it is " + std::to_string(info.st_size) + " bytes, far more than a save file holds (at most " +
               std::to_string(kMaxSaveFileBytes) + ")";
    }
    bool tooLarge = false;
    if (const int err = ReadAll(file.get(), bytes, tooLarge); err != 0) {
        return "it could not be read: " + ErrorText(err);
    }
    if (tooLarge) return "it is far larger than a save file";
    return {};
}

std::string SaveFailureReason(int error) {
    switch (error) {
    case ENOTDIR:
    case EEXIST:
        return "the data folder is a file, not a folder";
    case ENOENT:
        return "the data folder does not exist";
    case EROFS:
        return "the data folder is on a read-only disk";
    case EACCES:
    case EPERM:
        return "the data folder may not be written to";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EFBIG:
        return "the file would be larger than the system allows";
    default:
        return ErrorText(error);
    }
}

std::string DamagedSavePath(const std::string& path, int age) {
    std::string aside = path + kDamagedSaveSuffix;
    if (age > 0) aside += "." + std::to_string(age);
    return aside;
}

std::string SaveFileNotFoundMessage(const std::string& path) {
    return "Save file not found in " + path;
}

SaveWriteResult WriteSaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string tmp = path + ".tmp";
    const auto failed = [&](const std::string& what, int err) {
        ::unlink(tmp.c_str());
        return SaveWriteResult{false,
                               "Could not save to " + path + ": " + what + ": " + ErrorText(err) +
                                   " (the previous save file is unchanged)",
                               err};
    };

    FileHandle file(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.valid()) {
        int err = errno;
        // A file where the data folder should be reads as "not a directory" or, once the folder was
        // to be made, "file exists": say what it is.
        if (err == EEXIST || FolderIsNotAFolder(path)) err = ENOTDIR;
        const std::string why = err == ENOTDIR ? FolderOf(path) + " is a file, not a folder" : ErrorText(err);
        return SaveWriteResult{false,
                               "Could not save to " + path + ": could not create " + tmp + ": " + why +
                                   " (the previous save file is unchanged)",
                               err};
    }
    if (const int err = WriteAll(file.get(), bytes); err != 0) return failed("could not write " + tmp, err);
    if (::fsync(file.get()) != 0) return failed("could not flush " + tmp + " to disk", errno);
    if (const int err = file.Close(); err != 0) return failed("could not close " + tmp, err);
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return failed("could not rename " + tmp + " over it", errno);
    if (const int err = SyncFolder(FolderOf(path)); err != 0) {
        return SaveWriteResult{false,
                               "Saved to " + path + " but could not flush its folder to disk: " +
                                   ErrorText(err) + " (a power cut may bring back the previous save)",
                               err};
    }
    return SaveWriteResult{true, {}};
}

namespace {
// Moves the damaged copies one number up, dropping the oldest, so that the newest can take the first
// name. Best effort: a copy that cannot move is overwritten by the next one.
void ShiftDamagedCopies(const std::string& path) {
    ::unlink(DamagedSavePath(path, kDamagedSaveCopies - 1).c_str());
    for (int age = kDamagedSaveCopies - 2; age >= 0; --age)
        ::rename(DamagedSavePath(path, age).c_str(), DamagedSavePath(path, age + 1).c_str());
}
} // namespace

SaveReadResult ReadSaveFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    bool missing = false;
    std::string reason = ReadSaveBytes(path, bytes, missing);
    if (missing) return SaveReadResult{SaveReadStatus::NotFound, std::nullopt, SaveFileNotFoundMessage(path)};
    if (!reason.empty() && FolderIsNotAFolder(path)) {
        return SaveReadResult{SaveReadStatus::NoFolder, std::nullopt,
                              "The data folder " + FolderOf(path) +
                                  " is a file, not a folder: no save to read, and progress cannot be saved"};
    }
    if (reason.empty()) {
        DecodeResult decoded = DecodeSaveData(bytes);
        if (decoded.ok()) return SaveReadResult{SaveReadStatus::Ok, std::move(decoded.data), {}};
        reason = std::move(decoded.error);
    }

    // Keep the damaged file: the next save would otherwise overwrite the only copy of the progress.
    const std::string aside = DamagedSavePath(path, 0);
    std::string message = "Save file " + path + " is damaged (" + reason + "); ";
    ShiftDamagedCopies(path);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        SyncFolder(FolderOf(path)); // best effort: the move is already visible
        message += "moved it to " + aside + " and starting without it";
        if (::access(DamagedSavePath(path, 1).c_str(), F_OK) == 0)
            message += " (older damaged copies are " + aside + ".1 to ." +
                       std::to_string(kDamagedSaveCopies - 1) + ", oldest last)";
    } else {
        message +=
            "could not move it to " + aside + " (" + ErrorText(errno) + "), so the next save replaces it";
    }
    return SaveReadResult{SaveReadStatus::Damaged, std::nullopt, std::move(message)};
}

} // namespace game
