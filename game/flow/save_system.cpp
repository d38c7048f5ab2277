#include "game/flow/save_system.h"

#include "engine/platform/browser.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/save_checks.h"
#include "game/flow/save_codec.h"
#include "game/flow/save_file.h"
#include "game/flow/save_keeper.h"
#include "game/ui/main_windows.h"
#include "game/ui/notice_card.h"
#include "game/ui/storage_button_group.h"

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

bool SaveSystem::SaveInfo(engine::World& world, int stageIndex, const MainWindows* main,
                          const StorageButtonGroup* skin, const StorageButtonGroup* car,
                          const SoundManager* sm, const RandomStageInfo& randInfo) {
    return Save(world, MakeSaveData(stageIndex, main, skin, car, sm, randInfo));
}

bool SaveSystem::Save(engine::World& world, const SaveData& data) {
    std::vector<std::uint8_t> bytes = EncodeSaveData(data);
    SaveWriteResult r = WriteSaveFileAtomically(Path(world), bytes);
    SaveKeeper* keeper = SaveKeeper::Find(world);
    if (r.ok) {
        engine::PersistDataFolder(); // a web page's files live in memory until written through
        if (keeper && keeper->unsaved) {
            world.log().Info("Saved to " + Path(world) + " again (" + std::to_string(keeper->failedSaves) +
                             " saves had failed in this run)");
            keeper->unsaved.reset();
        }
        return true;
    }
    world.log().Error(r.message);
    // The record stays the truth for the rest of the run: the next "Game" reads it instead of the old
    // file, and the next save tries the disk again.
    SaveKeeper& k = keeper ? *keeper : SaveKeeper::Get(world);
    k.unsaved = data;
    k.failedSaves++;
    k.lastFailure = r.message;
    if (!k.told) {
        k.told = true;
        if (NoticeCard* card = k.notice())
            card->Show("Progress is not being saved",
                       "The game cannot save in " + world.dataDir() + ": " + SaveFailureReason(r.error) +
                           ".\nYou can play on: your progress is kept until you close the game, and it is "
                           "saved as soon as that folder can be written.");
    }
    return false;
}

std::optional<SaveData> SaveSystem::LoadInfo(engine::World& world) {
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
