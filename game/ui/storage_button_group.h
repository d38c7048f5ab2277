#pragma once
// A skin storage window: its slots, which skins are opened, bought and in use, the diamond balance, the
// advertisement that opens a random hidden skin, the 500-diamond purchase and the way back to the main
// screen. The slots' order in `buttons` is their bit in the saved masks and must never change.
#include "game/ui/generic_window.h"
#include "game/ui/storage_button.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class MainScript;
class OpenWindowButton;
class Rotate3DUI;

inline constexpr int kSkinPrice = 500; // diamonds
inline constexpr int kMaxSlots = 32;   // bits of a saved mask

class StorageButtonGroup : public GenericWindow {
public:
    engine::Ref<engine::Text> diamondTxt;
    std::vector<engine::Ref<StorageButton>> buttons; // index i: bit i of the masks and the saved selection
    engine::Ref<engine::Button> AD_Link;
    engine::Ref<engine::Button> buy500;
    int curSelectedButton = -1; // -1: the default skin
    engine::Ref<StorageButton> curFocusButton;
    int remainSkin = 0; // slots not opened yet
    int openMask = 0;   // bit i: slot i opened
    int buyMask = 0;    // bit i: slot i opened and bought
    engine::Ref<MainScript> main;
    engine::Ref<OpenWindowButton> rinkButton; // the main-screen button of this storage (its badge)
    engine::Ref<Rotate3DUI> UI3D;             // the new-skin popup's turntable

    // From the save file: the slots' flags, the number of hidden slots and the skin in use. A selection
    // that names no slot, or a slot not owned, is dropped for the default skin (one error line).
    void Init(int openMask, int buyMask, int currentSelected);
    // The template of the skin in use, or null for the default one.
    engine::GameObject* currentSkin() const;

    void Open() override;
    void Update() override;
    void SelectedButtonReset(StorageButton* button);
    void FocusedButtonReset(StorageButton* button) { curFocusButton = button; }
    void ADButtonOnOFF();
    void BuyOnOFF();
    void BuySkin();
    void WatchAdForSkin();
    void Back();
    void MakeSaveMask();

    // The slot's index in `buttons`, or -1.
    int IndexOf(const StorageButton* button) const;
    int hiddenCount() const;

    static void Reflect(engine::TypeBuilder<StorageButtonGroup>& t);

private:
    engine::Routine WaitRewardAD();
    void ShowBalance();
};

// Saves the whole game state with the game manager's current values (no manager: nothing).
void SaveGame();

} // namespace game
