/*
 * Turns a slot's three flags into one state and shows it. OnClick draws nothing itself: it hands
 * an owned slot to the group to toggle the selection, or makes any other slot the group's focus.
 * ShowState then picks up the change on its next run, so code that alters the flags need not
 * redraw the slot.
 */
#include "game/ui/storage_button.h"

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/audio/sound_manager.h"
#include "game/ui/storage_button_group.h"

namespace game {

namespace {
// A std::string rather than a literal, so that ShowState can bind a reference to it or to
// displayName without building a string every frame.
const std::string kHiddenName = "???";
} // namespace

// The order of the tests settles odd combinations: a slot that is not opened is Hidden even if
// bought and selected, and one not bought is ForSale even if selected.
SlotState SlotStateOf(bool isOpened, bool isBuy, bool isSelectedSkin) {
    if (!isOpened) return SlotState::Hidden;
    if (!isBuy) return SlotState::ForSale;
    return isSelectedSkin ? SlotState::InUse : SlotState::Owned;
}

const char* SlotStateName(SlotState s) {
    switch (s) {
    case SlotState::Hidden:
        return "hidden";
    case SlotState::ForSale:
        return "for sale";
    case SlotState::Owned:
        return "owned";
    case SlotState::InUse:
        return "in use";
    }
    // Reached only by a value outside the four enumerators.
    return "?";
}

void StorageButton::Reflect(engine::TypeBuilder<StorageButton>& t) {
    t.Field("button", &StorageButton::button)
        .Field("secreteSprite", &StorageButton::secreteSprite)
        .Field("nonSelectedSprite", &StorageButton::nonSelectedSprite)
        .Field("selectedSprite", &StorageButton::selectedSprite)
        .Field("redSprite", &StorageButton::redSprite)
        .Field("skinEnum", &StorageButton::skinEnum)
        .Field("skinPrefab", &StorageButton::skinPrefab)
        .Field("skinImg", &StorageButton::skinImg)
        .Field("isOpened", &StorageButton::isOpened)
        .Field("isSelectedSkin", &StorageButton::isSelectedSkin)
        .Field("isBuy", &StorageButton::isBuy)
        .Field("buttonGroup", &StorageButton::buttonGroup)
        .Field("lockedMark", &StorageButton::lockedMark)
        .Field("priceTag", &StorageButton::priceTag)
        .Field("inUseMark", &StorageButton::inUseMark)
        .Field("focusMark", &StorageButton::focusMark)
        .Field("nameTxt", &StorageButton::nameTxt)
        .Field("displayName", &StorageButton::displayName)
        .Field("nameColor", &StorageButton::nameColor)
        .Field("hiddenNameColor", &StorageButton::hiddenNameColor)
        .Method("OnClick", &StorageButton::OnClick);
}

void StorageButton::OnClick() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlayButtonClick();
    if (!buttonGroup) return;
    // Tapping the skin in use lands here too and takes it off. This branch saves the game; moving
    // the focus does not.
    if (isOpened && isBuy)
        buttonGroup->SelectedButtonReset(this);
    else
        buttonGroup->curFocusButton = this; // hidden slots take the focus too; BUY then stays off
}

void StorageButton::ShowState() {
    const SlotState s = state();
    const engine::Sprite* sprite = nullptr;
    switch (s) {
    case SlotState::Hidden:
        sprite = secreteSprite;
        break;
    case SlotState::ForSale:
        sprite = redSprite;
        break;
    case SlotState::Owned:
        sprite = nonSelectedSprite;
        break;
    case SlotState::InUse:
        sprite = selectedSprite;
        break;
    }
    // Only an Image can take the sprite; a button drawn by another kind of graphic keeps its look.
    if (button)
        if (engine::Graphic* g = button->graphic())
            if (auto* img = dynamic_cast<engine::Image*>(g)) img->SetSprite(sprite);
    if (skinImg) skinImg->SetEnabled(s != SlotState::Hidden);
    if (lockedMark) lockedMark->SetActive(s == SlotState::Hidden);
    if (priceTag) priceTag->SetActive(s == SlotState::ForSale);
    if (inUseMark) inUseMark->SetActive(s == SlotState::InUse);
    // The state is tested as well as the focus because BuySkin leaves the focus on the slot it has
    // just sold; the mark must go out then.
    if (focusMark)
        focusMark->SetActive(buttonGroup && buttonGroup->curFocusButton.get() == this &&
                             s != SlotState::InUse && s != SlotState::Owned);
    if (nameTxt) {
        const std::string& name = s == SlotState::Hidden ? kHiddenName : displayName;
        // This runs every frame, so the text is set only when it differs.
        if (nameTxt->text != name) nameTxt->SetText(name);
        nameTxt->color = s == SlotState::Hidden ? hiddenNameColor : nameColor;
    }
}

} // namespace game
