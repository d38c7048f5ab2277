#include "game/ui/in_game_window.h"

#include "engine/ui/graphic.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/character_stats.h"

namespace game {

void InGameWindow::Reflect(engine::TypeBuilder<InGameWindow>& t) {
    t.Base<GenericWindow>()
        .Field("indicators", &InGameWindow::indicators)
        .Field("playerStats", &InGameWindow::playerStats)
        .Field("moneyText", &InGameWindow::moneyText);
}

void Indicator_AI::Init(AiBehaviour* ai) {
    myObject = ai;
}

void InGameWindow::SetMoneyText() {
    if (moneyText && playerStats) moneyText->SetText(std::to_string(playerStats->money));
}

} // namespace game
