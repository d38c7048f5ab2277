#pragma once
// A skin storage: which skins are opened and bought, and which one is worn.
#include "game/ui/generic_window.h"

namespace game {

class StorageButtonGroup : public GenericWindow {
public:
    int curSelectedButton = -1;                         // -1: the default skin
    int openMask = 0;                                   // bit i: slot i opened
    int buyMask = 0;                                    // bit i: slot i opened and bought
    std::vector<engine::Ref<engine::GameObject>> skins; // the slots' skin templates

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

    static void Reflect(engine::TypeBuilder<StorageButtonGroup>& t) {
        t.Base<GenericWindow>().Field("skins", &StorageButtonGroup::skins);
    }
};

} // namespace game
