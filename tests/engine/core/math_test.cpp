/*
 * Checks the vector, quaternion, colour and random number helpers against formulas written out in
 * the tests. Rotations are compared by what they do to vectors or with the quaternions' own
 * equality, except in one test that demands identical bits. The random tests look at the ranges
 * and at whether equal seeds replay the same numbers.
 */
#include "engine/core/color.h"
#include "engine/core/quaternion.h"
#include "engine/core/random.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

namespace {
// The tolerance is absolute and applies to each axis on its own, so a failure names the axis.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Math, TurningFormulasAboutYAndZ) {
    struct Case {
        Vector3 euler;
        Vector3 in;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}}, {{0, 30, 0}, {1, 2, 3}},  {{0, -135, 0}, {-2, 0.5f, 4}},
        {{0, 0, 90}, {1, 0, 0}}, {{0, 0, 45}, {3, -1, 2}}, {{0, 0, -60}, {0.5f, 2, -1}},
    };
    for (const Case& c : cases) {
        Vector3 got = Quaternion::Euler(c.euler) * c.in;
        float t;
        Vector3 want;
        // The cases turn about a single axis, so a nonzero y picks the y formula and the rest use
        // z. For (0, 0, 1) turned by 90 about y, x becomes sin 90 = 1 and z becomes cos 90 = 0,
        // which gives (1, 0, 0).
        if (c.euler.y != 0) {
            t = c.euler.y * kDeg2Rad;
            want = {c.in.x * std::cos(t) + c.in.z * std::sin(t), c.in.y,
                    -c.in.x * std::sin(t) + c.in.z * std::cos(t)};
        } else {
            t = c.euler.z * kDeg2Rad;
            want = {c.in.x * std::cos(t) - c.in.y * std::sin(t), c.in.x * std::sin(t) + c.in.y * std::cos(t),
                    c.in.z};
        }
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.y << "/" << c.euler.z);
        ExpectNear(got, want);
    }
    // A horizontal push (x, 0, z) turned by 90 degrees about z becomes (0, x, z).
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3{2, 0, 3}, {0, 2, 3});
}

// Turns about one or two axes (a zero on the others, of either sign) give the very bits the full
// product of sines and cosines gives: the clips' poses, and what follows from them, do not move.
TEST(Math, EulerWithZeroAnglesGivesTheSameBitsAsTheFullFormula) {
    // The grouping of the products matters: another order of the same factors could round
    // differently and break the exact comparison below.
    auto full = [](float xd, float yd, float zd) {
        const float hx = xd * kDeg2Rad * 0.5f, hy = yd * kDeg2Rad * 0.5f, hz = zd * kDeg2Rad * 0.5f;
        const float sx = std::sin(hx), cx = std::cos(hx), sy = std::sin(hy), cy = std::cos(hy);
        const float sz = std::sin(hz), cz = std::cos(hz);
        return Quaternion{cz * cy * sx + cx * sy * sz, cz * cx * sy - cy * sx * sz,
                          cy * cx * sz - sy * sx * cz, cy * cx * cz + sy * sx * sz};
    };
    const Vector3 cases[] = {{-35, 0, 0},    {0, 90, 0},     {0, 0, -12.5f}, {0, -0.0f, 0},
                             {-0.0f, 0, 20}, {10, 0, -0.0f}, {0, 0, 0},      {-0.0f, -0.0f, -0.0f},
                             {30, 40, 0},    {0, 1e-30f, 0}};
    for (const Vector3& e : cases) {
        const Quaternion got = Quaternion::Euler(e.x, e.y, e.z), want = full(e.x, e.y, e.z);
        const float g[4] = {got.x, got.y, got.z, got.w}, w[4] = {want.x, want.y, want.z, want.w};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(g[i], w[i]) << e.x << " " << e.y << " " << e.z << " part " << i;
            // Zero and minus zero compare equal, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(g[i]), std::signbit(w[i]))
                << e.x << " " << e.y << " " << e.z << " part " << i;
        }
    }
}

TEST(Math, EulerAppliesZThenXThenY) {
    const Vector3 products[] = {{30, 40, 50}, {-75, 190, 12}, {90, -90, 180}, {400, 0, -30}, {0, 0, 0}};
    for (const Vector3& e : products) {
        // The rightmost factor acts on a vector first, so this product turns about z, then x, then
        // y.
        Quaternion byHand = Quaternion::AngleAxis(e.y, Vector3::up()) *
                            Quaternion::AngleAxis(e.x, Vector3::right()) *
                            Quaternion::AngleAxis(e.z, Vector3::forward());
        EXPECT_TRUE(Quaternion::Euler(e.x, e.y, e.z) == byHand) << e.x << " " << e.y << " " << e.z;
    }
    // And eulerAngles gives the angles back (within [0, 360)).
    const Vector3 angles[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {45, 0, 0}};
    for (Vector3 e : angles) {
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        // Compares the rotations and not the angles, since different angle triples can describe
        // the same turn.
        EXPECT_TRUE(Quaternion::Euler(back) == Quaternion::Euler(e)) << e.x << " " << e.y << " " << e.z;
        EXPECT_GE(back.y, 0.0f);
        EXPECT_LT(back.y, 360.0f);
    }
}

TEST(Math, LookRotationTurnsForwardAlongDirectionWithWorldUp) {
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {3, 0, 4}, {1, -1, 1}, {0, 1, 0}, {-2, 5, 0.1f}};
    for (Vector3 d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        // The direction need not have unit length: (3, 0, 4) must turn forward to (0.6, 0, 0.8).
        ExpectNear(q * Vector3::forward(), d.normalized());
        // The right axis stays horizontal unless looking straight up.
        if (std::fabs(d.normalized().y) < 0.99f) {
            EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f);
        }
    }
    // A zero vector has no direction to look along, and gives no turn at all.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()) == Quaternion::identity());
}

TEST(Math, SlerpEndsHalfwayAndClamp) {
    Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 0) == a);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 1) == b);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 0.5f) == Quaternion::Euler(0, 45, 0));
    EXPECT_TRUE(Quaternion::Slerp(a, b, 2.0f) == b); // clamped
    // The shorter way round even when the quaternions have opposite signs.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    // Negating all four parts leaves the rotation the same but makes the dot product with a
    // negative, about -0.71. Blending without allowing for that would take the long way round and
    // miss 45 degrees.
    EXPECT_TRUE(Quaternion::Slerp(a, negB, 0.5f) == Quaternion::Euler(0, 45, 0));
}

TEST(Math, VectorsEqualBelowTheSquaredThreshold) {
    Vector3 v{1, 2, 3};
    EXPECT_TRUE(v == (v + Vector3{0, 0, 9e-6f}));  // squared difference 8.1e-11
    EXPECT_FALSE(v == (v + Vector3{0, 0, 2e-5f})); // squared difference 4e-10
    EXPECT_TRUE(Vector3{} == Vector3::zero());
}

TEST(Math, ColourAndVectorInterpolationClamp) {
    Color a{0, 0, 0, 0}, b{1, 0.5f, 0.25f, 1};
    EXPECT_TRUE(Color::Lerp(a, b, 0.5f) == (Color{0.5f, 0.25f, 0.125f, 0.5f}));
    EXPECT_TRUE(Color::Lerp(a, b, -1) == a);
    EXPECT_TRUE(Color::Lerp(a, b, 3) == b);
    EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f) == (Vector3{10, 0, 0}));
    // The unclamped form runs on past the end: 1.5 times 10 is 15, where the clamped one stops at
    // 10.
    EXPECT_TRUE(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 1.5f) == (Vector3{15, 0, 0}));
    EXPECT_FLOAT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Lerp(2, 4, 0.25f), 2.5f);
}

TEST(Random, RangesAndReplay) {
    Random r(42);
    bool sawLow = false, sawHigh = false;
    // With only four possible values, 5000 draws leave practically no chance of missing the lowest
    // or the highest.
    for (int i = 0; i < 5000; ++i) {
        int n = r.Range(3, 7);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 7); // the top of an integer range is excluded
        sawLow |= n == 3;
        sawHigh |= n == 6;
        float f = r.Range(-1.0f, 2.0f);
        ASSERT_GE(f, -1.0f);
        // For floats the top may be reached, unlike for integers.
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r.Range(5, 5), 5); // empty ranges give their start
    // A range whose end lies below its start counts as empty too.
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);

    Random x(7), y(7), z(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int a = x.Range(0, 1000);
        EXPECT_EQ(a, y.Range(0, 1000));
        // Different seeds may agree on single draws, so one difference in a hundred is enough.
        differs |= a != z.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}
