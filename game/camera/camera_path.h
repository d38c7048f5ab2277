#pragma once
// The one curve every camera flight follows: a uniform Catmull-Rom spline through a list of markers.
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

#include <span>
#include <vector>

namespace game {

using MarkerList = std::vector<engine::Ref<engine::GameObject>>;

// The point at t on the spline through points (at least two). Each segment takes an equal share of t;
// t = 0 is the first point and t = 1 the last; t above 1 carries on along the last segment. When the
// first and last points coincide the curve is a closed loop.
engine::Vector3 PathPoint(std::span<const engine::Vector3> points, float t);

// The markers' current world positions (a missing marker counts as the origin).
std::vector<engine::Vector3> MarkerPositions(const MarkerList& markers);

// PathPoint over the markers' current positions; the origin when there are fewer than two markers.
engine::Vector3 PathPoint(const MarkerList& markers, float t);

} // namespace game
