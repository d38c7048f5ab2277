#include "game/flow/save_system.h"

#include "engine/platform/browser.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/save_checks.h"
#include "game/flow/save_codec.h"
#include "game/flow/save_file.h"
#include "game/flow/save_keeper.h"
#include "game/flow/save_writer.h"
#include "game/ui/main_windows.h"
#include "game/ui/notice_card.h"
#include "game/ui/storage_button_group.h"

#include <memory>

namespace game {

SaveData MakeSaveData(int lastStageIndex, const MainWindows* main, const StorageButtonGroup* skin,
                      const StorageButtonGroup* car, const SoundManager* sm,
                      const RandomStageInfo& randStage) {
    SaveData d;
    d.openStage = lastStageIndex;
    d.isNewSkin = main && main->characterSkin && main->characterSkin->haveNewItem;
    d.isNewCarSkin = main && main->carSkin && main->carSkin->haveNewItem;
    if (skin) {
        d.skinOpenMask = skin->openMask;
        d.skinGetMask = skin->buyMask;
        d.curSkinIndex = skin->curSelectedButton;
    }
    if (car) {
        d.carSkinOpenMask = car->openMask;
        d.carSkinGetMask = car->buyMask;
        d.curCarSkinIndex = car->curSelectedButton;
    }
    if (sm) {
        d.isMute = sm->isMute;
        d.nonVibrate = sm->noVibrate;
    }
    GameManager* gm = GameManager::GM();
    d.diamond = gm ? gm->Diamond() : 0;
    d.randStageIndex = randStage.randStageIndex;
    d.randAiIndexs = randStage.randAiIndex;
    d.tutorialDone = gm && gm->tutorialDone;
    return d;
}

void RepairLoadedProgress(engine::World& world, SaveData& d, int finalStage) {
    for (const SaveFieldRepair& r : RepairProgressValues(d, finalStage))
        world.log().Error("Save file " + SaveSystem::Path(world) + ": " + DescribeRepair(r));
}

void SaveSystem::SaveInfo(engine::World& world, int stageIndex, const MainWindows* main,
                          const StorageButtonGroup* skin, const StorageButtonGroup* car,
                          const SoundManager* sm, const RandomStageInfo& randInfo) {
    Save(world, MakeSaveData(stageIndex, main, skin, car, sm, randInfo));
}

namespace {

// The world's save writer, and the frame at whose start the saves queued so far are taken in.
struct PendingSaves {
    SaveWriter writer;
    long long settleFrame = -1; // -1: nothing to take in
};

// What became of a save, on the game's thread.
void TakeIn(engine::World& world, const FinishedSave& done) {
    SaveKeeper* keeper = SaveKeeper::Find(world);
    if (done.result.ok) {
        engine::PersistDataFolder(); // a web page's files live in memory until written through
        if (keeper && keeper->unsaved) {
            world.log().Info("Saved to " + done.path + " again (" + std::to_string(keeper->failedSaves) +
                             " saves had failed in this run)");
            keeper->unsaved.reset();
        }
        return;
    }
    world.log().Error(done.result.message);
    // The record stays the truth for the rest of the run: the next "Game" reads it instead of the old
    // file, and the next save tries the disk again.
    SaveKeeper& k = keeper ? *keeper : SaveKeeper::Get(world);
    k.unsaved = done.data;
    k.failedSaves++;
    k.lastFailure = done.result.message;
    if (!k.told) {
        k.told = true;
        if (NoticeCard* card = k.notice())
            card->Show("Progress is not being saved",
                       "The game cannot save in " + world.dataDir() + ": " +
                           SaveFailureReason(done.result.error) +
                           ".\nYou can play on: your progress is kept until you close the game, and it is "
                           "saved as soon as that folder can be written.");
    }
}

// Waits for every queued save and takes in what became of them; returns them.
std::vector<FinishedSave> Settle(engine::World& world, PendingSaves& pending) {
    pending.writer.Wait();
    pending.settleFrame = -1;
    std::vector<FinishedSave> done = pending.writer.TakeFinished();
    for (const FinishedSave& d : done)
        TakeIn(world, d);
    return done;
}

// The world's writer, made with the first save. The frame loop's step owns it, so it lives as long as
// the world does and finishes its writes when the world goes.
PendingSaves& Pending(engine::World& world) {
    if (PendingSaves* p = world.service<PendingSaves>()) return *p;
    auto pending = std::make_shared<PendingSaves>();
    world.SetService<PendingSaves>(pending.get());
    engine::World* w = &world;
    world.AddSystem(engine::Phase::FrameStart, [w, pending] {
        if (pending->settleFrame >= 0 && w->frameCount() >= pending->settleFrame) Settle(*w, *pending);
    });
    world.AddDataDirHook([w, pending] { Settle(*w, *pending); });
    return *pending;
}

std::uint64_t Queue(engine::World& world, PendingSaves& pending, const SaveData& data) {
    const std::uint64_t id = pending.writer.Queue(SaveSystem::Path(world), data);
    if (pending.settleFrame < 0) pending.settleFrame = world.frameCount() + kSaveSettleFrames;
    if constexpr (SaveWriter::kWritesAtOnce) Settle(world, pending);
    return id;
}

} // namespace

void SaveSystem::Save(engine::World& world, const SaveData& data) {
    Queue(world, Pending(world), data);
}

bool SaveSystem::SaveNow(engine::World& world, const SaveData& data) {
    PendingSaves& pending = Pending(world);
    const std::uint64_t id = Queue(world, pending, data);
    for (const FinishedSave& d : Settle(world, pending))
        if (d.id == id) return d.result.ok;
    return false;
}

void SaveSystem::UseDisk(engine::World& world, std::shared_ptr<SaveDisk> disk) {
    PendingSaves& pending = Pending(world);
    Settle(world, pending);
    pending.writer.UseDisk(std::move(disk));
}

void SaveSystem::FinishSaves(engine::World& world) {
    if (PendingSaves* p = world.service<PendingSaves>()) Settle(world, *p);
}

std::optional<SaveData> SaveSystem::LoadInfo(engine::World& world) {
    FinishSaves(world);
    if (SaveKeeper* keeper = SaveKeeper::Find(world); keeper && keeper->unsaved) {
        world.log().Warning("The last save to " + Path(world) +
                            " failed, so the game goes on from the progress kept in memory");
        return keeper->unsaved;
    }
    SaveReadResult r = ReadSaveFile(Path(world));
    switch (r.status) {
    case SaveReadStatus::Ok:
        return r.data;
    case SaveReadStatus::Damaged:
        engine::PersistDataFolder(); // the damaged file was moved aside
        world.log().Error(r.message);
        return std::nullopt;
    case SaveReadStatus::NotFound:
    case SaveReadStatus::NoFolder:
        world.log().Error(r.message);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace game
