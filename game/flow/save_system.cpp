#include "game/flow/save_system.h"

#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/save_codec.h"
#include "game/flow/save_file.h"
#include "game/ui/main_windows.h"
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

bool SaveSystem::SaveInfo(engine::World& world, int stageIndex, const MainWindows* main,
                          const StorageButtonGroup* skin, const StorageButtonGroup* car,
                          const SoundManager* sm, const RandomStageInfo& randInfo) {
    return Save(world, MakeSaveData(stageIndex, main, skin, car, sm, randInfo));
}

bool SaveSystem::Save(engine::World& world, const SaveData& data) {
    std::vector<std::uint8_t> bytes = EncodeSaveData(data);
    SaveWriteResult r = WriteSaveFileAtomically(Path(world), bytes);
    if (!r.ok) world.log().Error(r.message);
    return r.ok;
}

std::optional<SaveData> SaveSystem::LoadInfo(engine::World& world) {
    SaveReadResult r = ReadSaveFile(Path(world));
    switch (r.status) {
    case SaveReadStatus::Ok:
        return r.data;
    case SaveReadStatus::NotFound:
        world.log().Error(r.message);
        return std::nullopt;
    case SaveReadStatus::Damaged:
        world.log().Error(r.message);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace game
