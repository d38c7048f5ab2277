#include "game/ui/storage_button_group.h"

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/ui/window_manager.h"

namespace game {

void StorageButtonGroup::Reflect(engine::TypeBuilder<StorageButtonGroup>& t) {
    t.Base<GenericWindow>()
        .Field("skins", &StorageButtonGroup::skins)
        .Field("diamondTxt", &StorageButtonGroup::diamondTxt)
        .Method("Back", &StorageButtonGroup::Back);
}

void StorageButtonGroup::Open() {
    GenericWindow::Open();
    if (GameManager* gm = GameManager::GM(); gm && diamondTxt)
        diamondTxt->SetText(std::to_string(gm->Diamond()));
}

void StorageButtonGroup::Back() {
    world().log().Info("백");
    if (SoundManager* sm = SoundManager::Instance()) sm->PlayButtonClick();
    if (WindowManager* wm = WindowManager::Instance()) wm->Open(Windows::Main);
    if (GameManager* gm = GameManager::GM()) gm->SaveData();
}

} // namespace game
