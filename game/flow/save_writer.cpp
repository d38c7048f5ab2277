#include "game/flow/save_writer.h"

#include "game/flow/save_codec.h"

#include <utility>

namespace game {

SaveWriter::SaveWriter(std::shared_ptr<SaveDisk> disk) : disk_(std::move(disk)) {}

SaveWriter::~SaveWriter() {
    {
        std::unique_lock lock(mutex_);
        WaitLocked(lock);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

std::uint64_t SaveWriter::Queue(std::string path, const SaveData& data) {
    Job job{0, std::move(path), data, EncodeSaveData(data)};
#ifdef __EMSCRIPTEN__
    // A web page has one thread: the write is done now, as the page's files live in memory anyway.
    job.id = nextId_++;
    Write(job);
    return job.id;
#else
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = job.id = nextId_++;
        if (!queued_.empty() && queued_.back().path == job.path) {
            queued_.back() = std::move(job);
        } else {
            queued_.push_back(std::move(job));
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
    return id;
#endif
}

void SaveWriter::Wait() {
    std::unique_lock lock(mutex_);
    WaitLocked(lock);
}

void SaveWriter::WaitLocked(std::unique_lock<std::mutex>& lock) {
    if (queued_.empty() && !writing_) return;
    lock.unlock();
    disk_->Waiting();
    lock.lock();
    idle_.wait(lock, [this] { return queued_.empty() && !writing_; });
}

void SaveWriter::UseDisk(std::shared_ptr<SaveDisk> disk) {
    std::unique_lock lock(mutex_);
    WaitLocked(lock);
    disk_ = std::move(disk);
}

std::vector<FinishedSave> SaveWriter::TakeFinished() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

// Called without the lock held (the disk is slow); files the result under it.
void SaveWriter::Write(Job& job) {
    SaveWriteResult result = disk_->Write(job.path, job.bytes);
    std::lock_guard lock(mutex_);
    finished_.push_back({job.id, std::move(job.path), std::move(job.data), std::move(result)});
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        // Stopping still writes what is queued: that is the player's last progress.
        if (queued_.empty()) return;
        Job job = std::move(queued_.front());
        queued_.pop_front();
        writing_ = true;
        lock.unlock();
        Write(job);
        lock.lock();
        writing_ = false;
        if (queued_.empty()) idle_.notify_all();
    }
}

} // namespace game
