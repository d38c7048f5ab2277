#pragma once
// One slot of a skin storage: a skin that is hidden, opened (for sale), owned, or in use. Its button
// shows the state's sprite every frame while the storage is shown; a tap selects an owned skin or puts
// any other slot in focus for buying.
#include "engine/core/field_traits.h"
#include "game/ui/skin_model.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
} // namespace engine

namespace game {

class StorageButtonGroup;

// What a slot shows, from its three flags.
enum class SlotState { Hidden, ForSale, Owned, InUse };
SlotState SlotStateOf(bool isOpened, bool isBuy, bool isSelectedSkin);
const char* SlotStateName(SlotState s);

class StorageButton : public engine::Component {
public:
    engine::Ref<engine::Button> button; // its image shows the state sprite
    const engine::Sprite* secreteSprite = nullptr;
    const engine::Sprite* nonSelectedSprite = nullptr;
    const engine::Sprite* selectedSprite = nullptr;
    const engine::Sprite* redSprite = nullptr;
    Skin3DCameraPrifab skinEnum = Skin3DCameraPrifab::ae86Extra;
    engine::Ref<engine::GameObject> skinPrefab; // the template that currentSkin hands out
    engine::Ref<engine::Image> skinImg;         // the skin's picture
    bool isOpened = false;
    bool isSelectedSkin = false;
    bool isBuy = false;
    engine::Ref<StorageButtonGroup> buttonGroup;

    // Optional marks that make the states plain at a glance; each is shown only in its state.
    engine::Ref<engine::GameObject> lockedMark; // hidden: the picture as a dark shape under a lock
    engine::Ref<engine::GameObject> priceTag;   // for sale: the price
    engine::Ref<engine::GameObject> inUseMark;  // in use
    engine::Ref<engine::GameObject> focusMark;  // the slot BUY would buy
    engine::Ref<engine::Text> nameTxt;          // the skin's name, "???" while hidden
    std::string displayName;                    // the name players read
    engine::Color nameColor = engine::Color::Hex(0x1E2230);       // on the light panel of an opened slot
    engine::Color hiddenNameColor = engine::Color::Hex(0x8A90A0); // on the dark slot of a hidden one

    SlotState state() const { return SlotStateOf(isOpened, isBuy, isSelectedSkin); }
    bool owned() const { return isOpened && isBuy; }

    // The slot's button: click sound; an owned skin toggles the selection, any other slot takes the focus.
    void OnClick();
    // Shows the state (sprite, picture and marks); run every frame and when the storage opens.
    void ShowState();
    void Update() override { ShowState(); }

    static void Reflect(engine::TypeBuilder<StorageButton>& t);
};

} // namespace game
