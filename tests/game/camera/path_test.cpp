// The camera's path evaluation: the uniform Catmull-Rom spline through the markers.
#include "engine/core/world.h"
#include "game/camera/camera_path.h"

#include <gtest/gtest.h>
#include <vector>

using engine::Vector3;
using game::PathPoint;

namespace {

::testing::AssertionResult Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
    if ((a - b).magnitude() <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

Vector3 At(const std::vector<Vector3>& p, float t) {
    return PathPoint(std::span<const Vector3>(p), t);
}

} // namespace

TEST(CameraPath, TwoMarkersAreAStraightSegmentAtConstantSpeed) {
    const std::vector<Vector3> p = {{1, 2, 3}, {5, 2, -1}};
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(Near(At(p, t), p[0] + (p[1] - p[0]) * t));
    }
    // Past the end the segment carries straight on at the same speed.
    EXPECT_TRUE(Near(At(p, 1.5f), p[0] + (p[1] - p[0]) * 1.5f));
}

TEST(CameraPath, ThreeOrMoreMarkersPassThroughEveryMarkerAndBendBetween) {
    const std::vector<Vector3> p = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {8, 2, 6}, {10, 0, 0}};
    const float sections = static_cast<float>(p.size() - 1);
    for (size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(At(p, static_cast<float>(i) / sections), p[i]));
    }
    // Equal shares of t whatever the segment's length: the middle of the second segment lies off the
    // straight line between its markers (the curve bends through the corner).
    Vector3 mid = At(p, 1.5f / sections);
    EXPECT_GT((mid - Vector3{4, 0, 2}).magnitude(), 0.1f);
    // Three markers: the middle one is reached at t = 0.5.
    const std::vector<Vector3> q = {{0, 0, 0}, {2, 6, 0}, {10, 0, 0}};
    EXPECT_TRUE(Near(At(q, 0.5f), q[1]));
}

TEST(CameraPath, CoincidingEndsMakeAClosedLoopThatIsSmoothAcrossTheSeam) {
    const std::vector<Vector3> loop = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}};
    // Velocity leaving the start equals velocity arriving at the end: both are (C2 - C(n-1)) / 2 per
    // section, here ((4,0,0) - (0,0,4)) / 2.
    const float h = 2e-4f;
    Vector3 leaving = (At(loop, h) - At(loop, 0)) * (1.0f / h);
    Vector3 arriving = (At(loop, 1) - At(loop, 1 - h)) * (1.0f / h);
    EXPECT_TRUE(Near(leaving, arriving, 0.05f));
    EXPECT_TRUE(Near(leaving, Vector3{2, 0, -2} * 4.0f, 0.05f));
    // An open path with the same markers but a gap at the seam leaves along its first segment.
    std::vector<Vector3> open = loop;
    open.back() = {0, 0, 0.01f};
    Vector3 openLeaving = (At(open, h) - At(open, 0)) * (1.0f / h);
    EXPECT_TRUE(Near(openLeaving, Vector3{4, 0, 0} * 4.0f, 0.1f));
}

TEST(CameraPath, TAboveOneExtrapolatesTheLastSegment) {
    const std::vector<Vector3> p = {{0, 0, 0}, {4, 0, 0}, {8, 0, 4}};
    // The phantom end point continues the last segment: past t = 1 the curve keeps going beyond the
    // last marker, away from the one before it.
    Vector3 past = At(p, 1.1f);
    EXPECT_GT(past.z, 4.0f);
    EXPECT_GT(past.x, 8.0f);
    EXPECT_TRUE(Near(At(p, 1.0f), p[2]));
}

TEST(CameraPath, MarkersAreReadAfreshAtEveryEvaluation) {
    engine::TypeRegistry registry;
    engine::World world(registry);
    game::MarkerList markers;
    for (Vector3 at : {Vector3{0, 0, 0}, Vector3{10, 0, 0}}) {
        engine::GameObject* o = world.CreateGameObject("Marker");
        o->transform().SetPosition(at);
        markers.emplace_back(o);
    }
    EXPECT_TRUE(Near(PathPoint(markers, 0.5f), {5, 0, 0}));
    markers[1]->transform().SetPosition({0, 0, 10});
    EXPECT_TRUE(Near(PathPoint(markers, 0.5f), {0, 0, 5}));
}
