#pragma once
// What the in-play indicators compute from the main camera and a character: the arrow's turn on the
// screen, whether a point is off screen or behind the camera, and a character's progress to the goal.
#include "engine/core/color.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace engine {
class Camera;
class Image;
class World;
} // namespace engine

namespace game {

class CharacterStats;
class Stage;

// Both components clamped to [0, 1].
engine::Vector2 ClampToViewport(engine::Vector2 p);
// Off screen: x below 0 or above the width, or y below 0 or above the height (the border counts as on).
bool IsOffScreen(engine::Vector3 screenPoint, engine::Vector2 screenSize);
// The camera's forward axis and the direction to the point make an angle above 90 degrees.
bool IsBehindCamera(const engine::Camera& cam, engine::Vector3 worldPoint);
// A turn about the screen axis by the signed angle from screen-right to `to - from`.
engine::Quaternion ScreenArrowRotation(engine::Vector2 from, engine::Vector2 to);
// (truck's delivered score + carried score) / goal, clamped to [0, 1]; 0 with no goal to reach.
float ProgressRatio(const CharacterStats& stats, int goalScore);
// The goal of the stage being played (0 when there is none).
int CurrentGoalScore();
// The lowest price among the items the stage's shelves hold now; -1 when they hold none.
int CheapestShelfPrice(const Stage& stage);
// The carried stack is worth taking to the truck: it reaches the goal, or the money in hand buys nothing
// more on the shelves (cheapestPrice, -1: nothing to buy), or it carries at least `share` of the goal.
bool StackWorthDelivering(const CharacterStats& carrier, int goalScore, int cheapestPrice, float share);
// The fill amount is the ratio; the colour blends from safe to warn by it.
void ApplyProgress(engine::Image& fill, float ratio, engine::Color safe, engine::Color warn);

} // namespace game
