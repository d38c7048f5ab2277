#pragma once
// Writes save files on a thread of its own, so that the frame that saves does not wait for the disk (a
// flush takes milliseconds, tens of them on a busy disk). The record is encoded when it is queued, so
// what reaches the disk is what the game held at that moment. Writes are done one at a time in the
// order they were queued; a record queued for a file whose last write has not started yet takes that
// write's place (the newer record holds everything the older one did), so an older record is never
// written after a newer one. In a web page (one thread) the write is done at once, in Queue.
#include "game/flow/save_data.h"
#include "game/flow/save_file.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace game {

// A write that is over, well or not.
struct FinishedSave {
    std::uint64_t id = 0; // as Queue returned it
    std::string path;
    SaveData data; // the record it wrote (or failed to)
    SaveWriteResult result;
};

// Where the writer puts its files: the disk, or a stand-in that tests hold back to see what waits for it.
class SaveDisk {
public:
    virtual ~SaveDisk() = default;
    // Writes bytes to path, on the writer's thread.
    virtual SaveWriteResult Write(const std::string& path, std::span<const std::uint8_t> bytes) {
        return WriteSaveFileAtomically(path, bytes);
    }
    // Told, on the game's thread, when the game starts to wait for writes that are not over yet.
    virtual void Waiting() {}
};

class SaveWriter {
public:
#ifdef __EMSCRIPTEN__
    static constexpr bool kWritesAtOnce = true;
#else
    static constexpr bool kWritesAtOnce = false;
#endif

    explicit SaveWriter(std::shared_ptr<SaveDisk> disk = std::make_shared<SaveDisk>());
    // Finishes every queued write first: a game that quits leaves its last save complete on disk.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Encodes data and queues it to be written to path; its number (counting from 1) comes back with
    // the result. A queued write to the same path that has not started is dropped for this one.
    std::uint64_t Queue(std::string path, const SaveData& data);
    // Returns once every write queued so far is over.
    void Wait();
    // The results of the writes that are over, in the order they were written.
    std::vector<FinishedSave> TakeFinished();
    // Puts the files elsewhere from now on (once the writes queued so far are over).
    void UseDisk(std::shared_ptr<SaveDisk> disk);

private:
    struct Job {
        std::uint64_t id;
        std::string path;
        SaveData data;
        std::vector<std::uint8_t> bytes;
    };
    void Write(Job& job);
    void Run();

    void WaitLocked(std::unique_lock<std::mutex>& lock);

    std::shared_ptr<SaveDisk> disk_;
    mutable std::mutex mutex_;
    std::condition_variable wake_; // the thread: a job is queued, or it is to stop
    std::condition_variable idle_; // Wait: nothing is queued or being written
    std::deque<Job> queued_;
    bool writing_ = false;
    bool stopping_ = false;
    std::vector<FinishedSave> finished_;
    std::uint64_t nextId_ = 1;
    std::thread thread_; // started with the first write
};

} // namespace game
