// Saves go to the disk while the game plays on: the frame that saves does not wait for the disk, what
// is written is what the game held when it saved, the newest record wins, and everything that needs
// the file (the next "Game", the end of the run, a change of data folder) finds it there. A failure is
// told a fixed number of frames after the save, whatever the disk's speed, so a run plays the same.
#include "game/flow/game_fixture.h"
#include "game/flow/save_codec.h"
#include "game/flow/save_file.h"
#include "game/flow/save_keeper.h"
#include "game/flow/save_system.h"
#include "game/flow/save_writer.h"
#include "game/flow/session_fixture.h"
#include "game/ui/notice_card.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

using namespace gametest;

namespace {

constexpr float kDt = 1.0f / 60;
// How long a held write or a test waits for the other thread before it calls it a fault (no test
// comes near it when all is well).
constexpr std::chrono::seconds kDeadline{20};

// A disk slower than anything the game does meanwhile: every write waits until the game waits for it
// (or the deadline passes, which the test then reports), and is then written for real.
class HeldDisk : public SaveDisk {
public:
    SaveWriteResult Write(const std::string& path, std::span<const std::uint8_t> bytes) override {
        {
            std::unique_lock lock(mutex_);
            started_++;
            changed_.notify_all();
            if (!changed_.wait_for(lock, kDeadline, [this] { return released_; })) timedOut_ = true;
            DecodeResult d = DecodeSaveData(bytes);
            written_.push_back(d.ok() ? d.data->diamond : -1);
        }
        return WriteSaveFileAtomically(path, bytes);
    }
    void Waiting() override {
        std::lock_guard lock(mutex_);
        waits_++;
        released_ = true;
        changed_.notify_all();
    }
    // Until a write has reached the disk (it is then held there).
    bool WaitUntilWriting(int writes) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kDeadline, [&] { return started_ >= writes; });
    }
    int waits() const {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    // The diamonds of each record written, in order.
    std::vector<int> written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }
    bool timedOut() const {
        std::lock_guard lock(mutex_);
        return timedOut_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0, waits_ = 0;
    bool released_ = false, timedOut_ = false;
    std::vector<int> written_;
};

class SaveWrites : public GameTest {
protected:
    void LoadMainScreen() {
        ASSERT_TRUE(world.LoadSceneNow("Game")) << Errors();
        ASSERT_TRUE(world.LoadSceneNow("Stage0", LoadSceneMode::Additive)) << Errors();
        world.Step(kDt);
        ASSERT_NE(gm(), nullptr);
    }
    // The main screen reloaded without a save of its own (the next "Game" reads the save file).
    void ReloadMainScreen() {
        gm()->StartMain();
        world.Step(kDt); // loads at the end of this frame
        world.Step(kDt); // the new manager reads the save
    }
    GameManager* gm() const { return GameManager::GM(); }
    std::optional<SaveData> OnDisk(const std::filesystem::path& folder) const {
        return ReadSaveFile((folder / "playInfo.fun").string()).data;
    }
    int ErrorsContaining(const std::string& text) const {
        int n = 0;
        for (auto& l : lines)
            n += l.first == LogLevel::Error && l.second.find(text) != std::string::npos;
        return n;
    }
    std::shared_ptr<HeldDisk> HoldTheDisk() {
        auto disk = std::make_shared<HeldDisk>();
        SaveSystem::UseDisk(world, disk);
        return disk;
    }
};

TEST_F(SaveWrites, FramesGoOnWhileASaveIsOnItsWayAndTheNextGameReadsIt) {
    ASSERT_NO_FATAL_FAILURE(LoadMainScreen());
    auto disk = HoldTheDisk();
    gm()->SetDiamond(77);
    gm()->SaveData();
    ASSERT_TRUE(disk->WaitUntilWriting(1));
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(disk->waits(), 0) << "a frame waited for the disk";
    EXPECT_FALSE(OnDisk(dataDir)) << "the held write is on disk already";

    ASSERT_NO_FATAL_FAILURE(ReloadMainScreen());
    EXPECT_EQ(disk->waits(), 1) << "the next Game did not wait for the save";
    EXPECT_EQ(gm()->Diamond(), 77);
    EXPECT_FALSE(disk->timedOut());
}

TEST_F(SaveWrites, OfSavesInARowTheNewestWinsAsTheGameHeldItWhenItSaved) {
    ASSERT_NO_FATAL_FAILURE(LoadMainScreen());
    auto disk = HoldTheDisk();
    gm()->SetDiamond(1);
    gm()->SaveData();
    ASSERT_TRUE(disk->WaitUntilWriting(1));
    // Two more saves while the first is on the disk: the second is not started when the third comes.
    gm()->SetDiamond(2);
    gm()->SaveData();
    gm()->SetDiamond(3);
    gm()->SaveData();
    gm()->SetDiamond(4); // after the last save: not on disk

    ASSERT_NO_FATAL_FAILURE(ReloadMainScreen());
    EXPECT_EQ(disk->written(), (std::vector<int>{1, 3}));
    ASSERT_TRUE(OnDisk(dataDir));
    EXPECT_EQ(OnDisk(dataDir)->diamond, 3);
    EXPECT_EQ(gm()->Diamond(), 3);
    EXPECT_FALSE(disk->timedOut());
}

TEST_F(SaveWrites, AChangeOfDataFolderWaitsForTheSaveOnItsWayToTheOldOne) {
    ASSERT_NO_FATAL_FAILURE(LoadMainScreen());
    auto disk = HoldTheDisk();
    gm()->SetDiamond(5);
    gm()->SaveData();
    ASSERT_TRUE(disk->WaitUntilWriting(1));
    const std::filesystem::path other = dataDir / "other";
    std::filesystem::create_directory(other);
    world.SetDataDir(other.string());
    EXPECT_EQ(disk->waits(), 1);
    ASSERT_TRUE(OnDisk(dataDir)) << "the save was not finished before the folder changed";
    EXPECT_EQ(OnDisk(dataDir)->diamond, 5);
    EXPECT_FALSE(OnDisk(other));
    EXPECT_FALSE(disk->timedOut());
}

// The data folder is a file, so every save fails at once; the game hears of it on the frame it would
// hear of a slow write's end, and then as it did when saves were written on the frame.
TEST_F(SaveWrites, AFailedSaveIsToldAFixedNumberOfFramesLaterAndItsProgressKept) {
    const std::filesystem::path folder = dataDir / "data";
    std::ofstream(folder) << "a file, not a folder";
    world.SetDataDir(folder.string());
    ASSERT_NO_FATAL_FAILURE(LoadMainScreen());
    gm()->SetDiamond(60);
    gm()->SaveData();
    const std::string failure = "Could not save to " + folder.string() + "/playInfo.fun: could not create " +
                                folder.string() + "/playInfo.fun.tmp: " + folder.string() +
                                " is a file, not a folder (the previous save file is unchanged)";
    for (long long f = 1; f < kSaveSettleFrames; ++f) {
        world.Step(kDt);
        ASSERT_EQ(ErrorsContaining("Could not save"), 0) << "told " << f << " frames after the save";
    }
    world.Step(kDt);
    EXPECT_TRUE(Logged(failure)) << Errors();
    EXPECT_EQ(ErrorsContaining("Could not save"), 1);
    SaveKeeper* keeper = SaveKeeper::Find(world);
    ASSERT_NE(keeper, nullptr);
    ASSERT_TRUE(keeper->unsaved);
    EXPECT_EQ(keeper->unsaved->diamond, 60);
    EXPECT_TRUE(keeper->notice()->shown());

    // The next save tries the disk again, and the next Game goes on from the progress in memory.
    gm()->SetDiamond(61);
    gm()->SaveData();
    ASSERT_NO_FATAL_FAILURE(ReloadMainScreen());
    EXPECT_EQ(ErrorsContaining("Could not save"), 2);
    EXPECT_EQ(keeper->failedSaves, 2);
    EXPECT_EQ(gm()->Diamond(), 61);
}

using SaveAtQuit = SessionTest;

// The game is closed with one save on the disk and a newer one queued behind it; started again over the
// same folder, it goes on from the newer.
TEST_F(SaveAtQuit, QuittingWithSavesOnTheirWayLeavesTheNewestOnDisk) {
    ASSERT_NO_FATAL_FAILURE(StartSession(Headless()));
    ASSERT_TRUE(StepUntil([] { return gm() && gm()->State() == GameState::Start; }, 10));
    auto disk = std::make_shared<HeldDisk>();
    SaveSystem::UseDisk(world(), disk);
    gm()->SetDiamond(310);
    gm()->SaveData();
    ASSERT_TRUE(disk->WaitUntilWriting(1));
    gm()->SetDiamond(320);
    gm()->SaveData();

    ASSERT_NO_FATAL_FAILURE(StartSession(Headless()));
    EXPECT_EQ(disk->written(), (std::vector<int>{310, 320}));
    ASSERT_TRUE(StepUntil([] { return gm() && gm()->State() == GameState::Start; }, 10));
    EXPECT_EQ(gm()->Diamond(), 320);
    EXPECT_FALSE(disk->timedOut());
}

} // namespace
