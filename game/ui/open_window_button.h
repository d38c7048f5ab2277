#pragma once
// A storage button on the main screen with its new-item badge.
#include "engine/core/field_traits.h"

namespace engine {
class Image;
}

namespace game {

class OpenWindowButton : public engine::Component {
public:
    bool haveNewItem = false;
    engine::Ref<engine::Image> img;

    void Awake() override;
    void HaveNewItem(bool isNew);
    void OpenStorage() {
        if (haveNewItem) HaveNewItem(false);
    }

    static void Reflect(engine::TypeBuilder<OpenWindowButton>& t);
};

} // namespace game
