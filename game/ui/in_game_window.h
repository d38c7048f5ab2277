#pragma once
// The in-play screen: the player's money and the rivals' markers.
#include "game/ui/generic_window.h"

namespace engine {
class Text;
}

namespace game {

class AiBehaviour;
class CharacterStats;

// A marker that follows one rival.
class Indicator_AI : public engine::Component {
public:
    engine::Ref<AiBehaviour> myObject;
    void Init(AiBehaviour* ai);
    static void Reflect(engine::TypeBuilder<Indicator_AI>&) {}
};

class InGameWindow : public GenericWindow {
public:
    std::vector<engine::Ref<Indicator_AI>> indicators;
    engine::Ref<CharacterStats> playerStats;
    engine::Ref<engine::Text> moneyText;

    void SetMoneyText();

    static void Reflect(engine::TypeBuilder<InGameWindow>& t);
};

} // namespace game
