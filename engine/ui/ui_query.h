#pragma once
// Questions about a world's UI that hold with or without the UI service: the canvases in drawing order,
// the layout, and what lies under a point or a finger.
#include "engine/core/vector.h"

#include <vector>

namespace engine {

class Canvas;
class Graphic;
class Selectable;
class World;

std::vector<Canvas*> CanvasesInDrawOrder(const World& world);
// Places every canvas over the screen and every element in its parent.
void LayoutUi(World& world);
// The visible graphics of every canvas in drawing order (the last one is on top).
std::vector<Graphic*> GraphicsInDrawOrder(const World& world);

// The topmost raycast target under a screen point (pixels, origin lower-left), or null.
Graphic* RaycastUi(const World& world, Vector2 screenPoint);
bool IsPointerOverUi(const World& world, Vector2 screenPoint);
// Whether the finger of the frame's touch list with this id is over a UI element.
bool IsPointerOverGameObject(const World& world, int fingerId);
// The button or toggle a tap at this point goes to: the first one at or above the topmost target.
Selectable* SelectableAt(const World& world, Vector2 screenPoint);

} // namespace engine
