/*
 * Runs one skin storage: which slots are open, bought, in use or in focus. Init must come first,
 * as it spreads the saved masks over the slots; from then on the slots' flags hold the truth and
 * MakeSaveMask gathers them back into openMask and buyMask. Code that opens or sells a slot
 * therefore rebuilds the masks before it saves. The selection is kept apart as an index, -1 for
 * none, and the focus is a passing choice that only BUY acts on.
 */
#include "game/ui/storage_button_group.h"

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/ads/google_mobile_ad_test.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/ui/main_script.h"
#include "game/ui/open_window_button.h"
#include "game/ui/rotate_image.h"
#include "game/ui/window_manager.h"

namespace game {

namespace {
// Slot i has bit i: slot 0 gives 1, slot 3 gives 8. The shift is unsigned so that bit 31 does not
// overflow an int, and the remainder keeps the shift count below 32, beyond which it would be
// undefined.
int Bit(int i) {
    return static_cast<int>(1u << (static_cast<unsigned>(i) % 32u));
}
void ButtonClick() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlayButtonClick();
}
} // namespace

void SaveGame() {
    if (GameManager* gm = GameManager::GM()) gm->SaveData();
}

void StorageButtonGroup::Reflect(engine::TypeBuilder<StorageButtonGroup>& t) {
    t.Base<GenericWindow>()
        .Field("diamondTxt", &StorageButtonGroup::diamondTxt)
        .Field("buttons", &StorageButtonGroup::buttons)
        .Field("AD_Link", &StorageButtonGroup::AD_Link)
        .Field("buy500", &StorageButtonGroup::buy500)
        .Field("curSelectedButton", &StorageButtonGroup::curSelectedButton)
        .Field("main", &StorageButtonGroup::main)
        .Field("rinkButton", &StorageButtonGroup::rinkButton)
        .Field("UI3D", &StorageButtonGroup::UI3D)
        .Method("BuySkin", &StorageButtonGroup::BuySkin)
        .Method("WatchAdForSkin", &StorageButtonGroup::WatchAdForSkin)
        .Method("Back", &StorageButtonGroup::Back)
        .Method("ADButtonOnOFF", &StorageButtonGroup::ADButtonOnOFF)
        .Method("BuyOnOFF", &StorageButtonGroup::BuyOnOFF)
        .Method("MakeSaveMask", &StorageButtonGroup::MakeSaveMask);
}

int StorageButtonGroup::IndexOf(const StorageButton* button) const {
    // The null test keeps a null argument from matching an empty entry; it yields -1 instead.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (button && buttons[i].get() == button) return static_cast<int>(i);
    return -1;
}

// Counted afresh from the slots, whereas remainSkin is a running count that has to be kept in step
// by hand.
int StorageButtonGroup::hiddenCount() const {
    int n = 0;
    for (const auto& b : buttons)
        if (b && !b->isOpened) ++n;
    return n;
}

// With open 7, buy 5 and currentSelected 2, slot 0 is owned, slot 1 for sale, slot 2 in use and
// the rest, from slot 3, hidden. With currentSelected 1 the selection falls back to -1, as bit 1
// is missing from buy.
void StorageButtonGroup::Init(int open, int buy, int currentSelected) {
    const std::string where = "Skin storage \"" + gameObject().name + "\"";
    if (buttons.size() > static_cast<size_t>(kMaxSlots))
        world().log().Error(
            engine::Cat(where, " has ", buttons.size(), " slots; the save keeps only ", kMaxSlots));
    // The saved selection must name a skin the player owns; anything else would dress the player in a
    // skin never bought (or in nothing at all), so it falls back to the default skin.
    const int n = static_cast<int>(buttons.size());
    if (currentSelected != -1) {
        // The bounds are tested before the slot is read, and an empty entry counts as out of
        // range.
        const bool inRange =
            currentSelected >= 0 && currentSelected < n && buttons[static_cast<size_t>(currentSelected)];
        const bool owned = inRange && (open & Bit(currentSelected)) != 0 && (buy & Bit(currentSelected)) != 0;
        if (!owned) {
            world().log().Error(engine::Cat(where, ": the saved skin ", currentSelected,
                                            inRange ? " is not bought" : " is not a slot of the storage",
                                            "; the default skin is used"));
            currentSelected = -1;
        }
    }
    remainSkin = 0;
    for (int i = 0; i < n; ++i) {
        StorageButton* b = buttons[static_cast<size_t>(i)].get();
        if (!b) continue;
        const int bit = Bit(i);
        b->isOpened = (open & bit) != 0;
        if (!b->isOpened) remainSkin++;
        b->isBuy = (buy & bit) != 0; // kept even for a hidden slot; MakeSaveMask drops it
        b->isSelectedSkin = currentSelected == i;
        // OnClick and Reveal reach the storage through this link, so a slot wired without it gets
        // it here.
        if (!b->buttonGroup) b->buttonGroup = this;
    }
    // Kept just as loaded, including bits with no slot behind them, until MakeSaveMask next
    // rebuilds both.
    openMask = open;
    buyMask = buy;
    curSelectedButton = currentSelected;
    curFocusButton = nullptr;
    ADButtonOnOFF();
    if (buy500) buy500->interactable = false;
}

// Null means no skin is chosen, or the chosen slot has no template.
engine::GameObject* StorageButtonGroup::currentSkin() const {
    if (curSelectedButton < 0 || curSelectedButton >= static_cast<int>(buttons.size())) return nullptr;
    const StorageButton* b = buttons[static_cast<size_t>(curSelectedButton)].get();
    return b ? b->skinPrefab.get() : nullptr;
}

void StorageButtonGroup::ShowBalance() {
    if (GameManager* gm = GameManager::GM(); gm && diamondTxt)
        diamondTxt->SetText(std::to_string(gm->Diamond()));
}

void StorageButtonGroup::Open() {
    GenericWindow::Open();
    // Refreshed at once, without waiting for the first Update, because slots and balance may have
    // changed while the window was closed.
    ShowBalance();
    ADButtonOnOFF();
    BuyOnOFF();
    for (auto& b : buttons)
        if (b) b->ShowState();
}

void StorageButtonGroup::Update() {
    ADButtonOnOFF();
    BuyOnOFF();
}

void StorageButtonGroup::ADButtonOnOFF() {
    if (AD_Link) AD_Link->interactable = remainSkin != 0;
}

void StorageButtonGroup::BuyOnOFF() {
    const StorageButton* f = curFocusButton.get();
    // Off with no focus, on a hidden slot and on an owned one, so it also goes off right after a
    // purchase although the focus stays.
    if (buy500) buy500->interactable = f && f->isOpened && !f->isBuy;
}

// Toggles the given slot and clears the others, so at most one is selected: with slot 0 in use,
// tapping slot 2 makes the index 2, and tapping it again makes it -1. The masks need no rebuild,
// as they do not hold the selection.
void StorageButtonGroup::SelectedButtonReset(StorageButton* button) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        StorageButton* b = buttons[i].get();
        if (!b) continue;
        if (b == button) {
            b->isSelectedSkin = !b->isSelectedSkin;
            curSelectedButton = b->isSelectedSkin ? static_cast<int>(i) : -1;
        } else {
            b->isSelectedSkin = false;
        }
    }
    curFocusButton = nullptr;
    SaveGame();
}

void StorageButtonGroup::BuySkin() {
    ButtonClick();
    GameManager* gm = GameManager::GM();
    // Nothing in focus (the button is off then, but a bound call can still come): nothing to buy.
    StorageButton* f = curFocusButton.get();
    if (!f) return;
    // Tested again here, not just through the button's state, so a second call cannot charge twice
    // for one skin. A balance equal to the price is enough.
    if (gm && gm->Diamond() >= kSkinPrice && f->isOpened && !f->isBuy) {
        gm->SetDiamond(gm->Diamond() - kSkinPrice);
        ShowBalance();
        f->isBuy = true;
    }
    MakeSaveMask();
    SaveGame();
}

// A hidden slot sets neither bit, so buyMask never has a bit that openMask lacks. With slot 0
// owned, slot 1 for sale and slot 2 hidden, openMask is 3 and buyMask 1. Empty entries are skipped
// but keep their position, so the later bits still match their slots.
void StorageButtonGroup::MakeSaveMask() {
    openMask = 0;
    buyMask = 0;
    for (size_t i = 0; i < buttons.size() && i < static_cast<size_t>(kMaxSlots); ++i) {
        const StorageButton* b = buttons[i].get();
        if (!b || !b->isOpened) continue;
        openMask |= Bit(static_cast<int>(i));
        if (b->isBuy) buyMask |= Bit(static_cast<int>(i));
    }
}

void StorageButtonGroup::WatchAdForSkin() {
    ButtonClick();
    StartCoroutine(WaitRewardAD());
}

engine::Routine StorageButtonGroup::WaitRewardAD() {
    if (GameManager* gm = GameManager::GM()) {
        // Cleared before the ad is requested; a flag left over from an earlier one would end the
        // wait below at once.
        gm->isRewardAdEnd = false;
        gm->isRewardAdRewarded = false;
    }
    GoogleMobileADTest::OnClickReward();
    co_await engine::Until([] {
        GameManager* gm = GameManager::GM();
        // Either flag ends the wait; only the rewarded one, read below, earns a skin.
        return !gm || gm->isRewardAdEnd.load() || gm->isRewardAdRewarded.load();
    });
    GameManager* gm = GameManager::GM();
    if (!gm) co_return;
    const bool rewarded = gm->isRewardAdRewarded.load();
    gm->isRewardAdEnd = false;
    gm->isRewardAdRewarded = false;
    if (!rewarded) co_return;
    // When nothing is hidden, r is -1, which the count below never equals, so no slot is opened.
    const int r = remainSkin > 0 ? world().random().Range(0, remainSkin) : -1;
    int count = 0;
    for (auto& ref : buttons) {
        StorageButton* b = ref.get();
        if (!b || b->isOpened) continue;
        // Counts hidden slots only: with slots 1, 4 and 6 hidden and r = 1, slot 4 is opened.
        if (count++ != r) continue;
        b->isOpened = true;
        remainSkin--;
        // The model is chosen before the popup that shows it is opened.
        if (UI3D) UI3D->SelectPrefab(b->skinEnum);
        if (WindowManager* wm = WindowManager::Instance()) wm->PopupWindow(Windows::RewardPopUp);
        break;
    }
    MakeSaveMask();
    SaveGame();
}

void StorageButtonGroup::Back() {
    world().log().Info("백");
    ButtonClick();
    if (WindowManager* wm = WindowManager::Instance()) wm->Open(Windows::Main);
    SaveGame();
    // Looked up by object name only while main is unset, then kept for later calls.
    if (!main)
        if (engine::GameObject* o = world().Find("mainCenter")) main = o->GetComponent<MainScript>();
    if (main) main->SetSkin();
}

} // namespace game
