// The camera's conversions between world, viewport and screen points, with and without a screen.
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/mat4.h"
#include "engine/render/render_types.h"

#include <gtest/gtest.h>

namespace {

using engine::Vector3;

// Checks the camera's world, viewport and screen conversions against hand-computed points, against
// each other and against the view and projection matrices. The fixture gives each test a new world
// holding one camera with a 50 degree field of view, which the tests then move and turn as they
// need. The registry is declared before the world, so it outlives the world built on it.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterRenderTypes(registry);
        world = std::make_unique<engine::World>(registry);
        auto* o = world->CreateGameObject("Camera");
        cam = o->AddComponent<engine::Camera>();
        cam->fieldOfView = 50;
    }
    engine::TypeRegistry registry;
    std::unique_ptr<engine::World> world;
    engine::Camera* cam = nullptr;
};

TEST_F(CameraTest, WithoutAScreenThePortraitPhoneScreenIsAssumed) {
    EXPECT_EQ(cam->pixelSize().x, 1080);
    EXPECT_EQ(cam->pixelSize().y, 1920);
    // A camera that has not been moved looks along +z, so a point straight ahead lands in the
    // middle: 1080 / 2 = 540 and 1920 / 2 = 960.
    Vector3 s = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(s.x, 540, 1e-3f);
    EXPECT_NEAR(s.y, 960, 1e-3f);
    EXPECT_NEAR(s.z, 10, 1e-5f) << "z is the distance in front of the camera";
}

TEST_F(CameraTest, PointsOnTheEdgesOfTheViewLandOnTheScreenEdges) {
    engine::Screen screen{720, 1280, 0};
    world->SetService<engine::Screen>(&screen);
    cam->transform().SetPosition({3, 11, -9});
    cam->transform().SetEulerAngles({40, 20, 0});
    // Half of the 50 degree view is 25 degrees, so at depth 1 the view reaches tan(25 degrees),
    // about 0.466, up and 0.466 * 720 / 1280, about 0.262, sideways.
    float tanY = std::tan(25 * engine::kDeg2Rad), tanX = tanY * 720.0f / 1280.0f;
    struct Case {
        float nx, ny; // -1..1 across the view
        float sx, sy; // expected screen point
    } cases[] = {{0, 0, 360, 640},  {1, 0, 720, 640}, {-1, 0, 0, 640},
                 {0, 1, 360, 1280}, {0, -1, 360, 0},  {1, 1, 720, 1280}};
    for (const Case& c : cases) {
        for (float depth : {0.5f, 7.0f, 80.0f}) {
            Vector3 local{c.nx * tanX * depth, c.ny * tanY * depth, depth};
            // Until the end of the loop body this point hides the fixture's world of the same
            // name.
            Vector3 world = cam->transform().TransformPoint(local);
            Vector3 s = cam->WorldToScreenPoint(world);
            EXPECT_NEAR(s.x, c.sx, 0.05f) << c.nx << "," << c.ny << " at " << depth;
            EXPECT_NEAR(s.y, c.sy, 0.05f) << c.nx << "," << c.ny << " at " << depth;
            EXPECT_NEAR(s.z, depth, 1e-3f);
            Vector3 v = cam->WorldToViewportPoint(world);
            EXPECT_NEAR(v.x, c.sx / 720, 1e-4f);
            EXPECT_NEAR(v.y, c.sy / 1280, 1e-4f);
        }
    }
    // The screen is a local that dies with this body, before the fixture's world does, so the
    // world has to let go of it here.
    world->SetService<engine::Screen>(nullptr);
}

TEST_F(CameraTest, ConversionsGoBothWays) {
    cam->transform().SetPosition({-2, 8, -12});
    cam->transform().SetEulerAngles({35, -15, 0});
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{4, 1, 6}, Vector3{-7, 0.5f, 20}}) {
        Vector3 v = cam->WorldToViewportPoint(p);
        Vector3 back = cam->ViewportToWorldPoint(v);
        EXPECT_NEAR((back - p).magnitude(), 0, 1e-3f);
        EXPECT_NEAR((cam->ScreenToWorldPoint(cam->ViewportToScreenPoint(v)) - p).magnitude(), 0, 1e-3f);
        // The viewport ray goes from the near plane through the point.
        engine::Ray r = cam->ViewportPointToRay(v);
        Vector3 toP = p - r.origin;
        // A zero cross product also fits a ray pointing the opposite way; the dot product below
        // rules that out.
        EXPECT_NEAR(Vector3::Cross(r.direction, toP.normalized()).magnitude(), 0, 1e-4f);
        EXPECT_GT(Vector3::Dot(r.direction, toP), 0);
        EXPECT_NEAR(Vector3::Dot(r.origin - cam->transform().position(), cam->transform().forward()),
                    cam->nearClipPlane, 1e-4f);
    }
}

TEST_F(CameraTest, PointsBehindTheCameraComeOutMirroredWithNegativeDepth) {
    // In front at the right edge, behind at the same offset: the projection flips through the centre.
    Vector3 ahead = cam->WorldToViewportPoint({2, 1, 10});
    // Dividing by a depth of -10 instead of 10 flips the offset from the centre: x is about 0.88
    // ahead and 0.12 behind, which add up to 1.
    Vector3 behind = cam->WorldToViewportPoint({2, 1, -10});
    EXPECT_LT(behind.z, 0);
    EXPECT_NEAR(behind.x, 1 - ahead.x, 1e-5f);
    EXPECT_NEAR(behind.y, 1 - ahead.y, 1e-5f);
    // In the camera's own plane: far off screen, but a number.
    Vector3 side = cam->WorldToScreenPoint({1, 0, 0});
    EXPECT_TRUE(std::isfinite(side.x));
    EXPECT_GT(side.x, 1e6f);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithTheConversions) {
    cam->transform().SetPosition({1, 5, -6});
    cam->transform().SetEulerAngles({30, 10, 0});
    engine::Mat4 vp = cam->projectionMatrix() * cam->viewMatrix();
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{3, 2, 4}, Vector3{-2, 0, 9}}) {
        Vector3 ndc = vp.MultiplyPoint(p);
        Vector3 v = cam->WorldToViewportPoint(p);
        // Normalised device coordinates run from -1 to 1 and the viewport from 0 to 1, hence the
        // halving and the shift.
        EXPECT_NEAR(ndc.x * 0.5f + 0.5f, v.x, 1e-4f);
        EXPECT_NEAR(ndc.y * 0.5f + 0.5f, v.y, 1e-4f);
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
    }
    engine::Mat4 inv = vp.Inverse() * vp;
    // Entries 0, 5, 10 and 15 form the diagonal, whether the matrix is stored by rows or by
    // columns.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(inv.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4f);
}

TEST_F(CameraTest, MainCameraSkipsRenderTextureAndInactiveCameras) {
    auto* portrait = world->CreateGameObject("Portrait")->AddComponent<engine::Camera>();
    portrait->targetTexture = "portrait";
    portrait->depth = -5;
    EXPECT_EQ(engine::MainCamera(*world), cam);
    // With cam inactive the portrait camera is the only active one left, yet its target texture
    // still keeps it from being chosen.
    cam->gameObject().SetActive(false);
    EXPECT_EQ(engine::MainCamera(*world), nullptr);
}

} // namespace
