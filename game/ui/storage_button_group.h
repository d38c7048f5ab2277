#pragma once
// A skin storage: which skins are opened and bought, and which one is worn. The window shows the
// diamond balance and goes back to the main screen; its slots come with the skins themselves.
#include "game/ui/generic_window.h"

namespace engine {
class Text;
}

namespace game {

class StorageButtonGroup : public GenericWindow {
public:
    int curSelectedButton = -1;                         // -1: the default skin
    int openMask = 0;                                   // bit i: slot i opened
    int buyMask = 0;                                    // bit i: slot i opened and bought
    std::vector<engine::Ref<engine::GameObject>> skins; // the slots' skin templates
    engine::Ref<engine::Text> diamondTxt;

    void Init(int open, int buy, int selected) {
        openMask = open;
        buyMask = buy;
        curSelectedButton = selected;
    }
    // The selected skin's template, or null for the default skin.
    engine::GameObject* currentSkin() const {
        if (curSelectedButton < 0 || curSelectedButton >= static_cast<int>(skins.size())) return nullptr;
        return skins[static_cast<size_t>(curSelectedButton)].get();
    }

    void Open() override;
    // The back button: to the main screen, and the choice is saved.
    void Back();

    static void Reflect(engine::TypeBuilder<StorageButtonGroup>& t);
};

} // namespace game
