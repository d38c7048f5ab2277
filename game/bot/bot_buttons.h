#pragma once
// The buttons on the screens on show, as the bots look for them: only the canvases are walked (the
// UI keeps the list of those enabled), never the whole town.
#include <vector>

namespace engine {
class Button;
class World;
} // namespace engine

namespace game {

// Every button of the canvases on show that sits on an active object, in hierarchy order (the order a
// walk of the loaded scenes meets them). Whether each can be tapped now is the caller's question.
std::vector<engine::Button*> ButtonsOnShow(const engine::World& world);

} // namespace game
