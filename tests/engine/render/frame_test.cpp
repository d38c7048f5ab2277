// Building a frame on the CPU: what is drawn, in how many batches, in which order.
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/frame.h"
#include "engine/render/render_types.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using engine::Vector3;

// Checks the draw list that BuildFrame makes from a world, without any GL context: which renderers
// get an instance, how instances are grouped into batches, the order of those batches, and their
// detail and fog marks. Each test fills the fixture's world through Add, calls Build and inspects
// the list. The camera starts at z = -10 looking along +z, so an object's depth is its z plus 10
// unless a test moves the camera. A few tests skip the list and check the renderer's colour and
// bounds or the blob shadow's shape directly.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterRenderTypes(registry);
        world = std::make_unique<engine::World>(registry);
        render.Attach(*world);
        auto* o = world->CreateGameObject("Camera");
        o->transform().SetPosition({0, 0, -10});
        cam = o->AddComponent<engine::Camera>();
        glass = render.CreateMaterial({0.5f, 0.8f, 1, 0.4f}, true);
    }
    // The world owns the object, so the returned pointer is good only until the object is
    // destroyed. Each object gets the same name, which lets a test find the previous one again
    // with Find("Thing").
    engine::MeshRenderer* Add(const char* mesh, Vector3 at, const engine::Material* m = nullptr) {
        auto* o = world->CreateGameObject("Thing");
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->mesh = mesh;
        r->material = m;
        return r;
    }
    // Starts from an empty list each time, so a second call shows the world as it is then, with
    // nothing left from the first.
    engine::FrameList Build() {
        engine::FrameList f;
        engine::BuildFrame(render, *cam, f);
        return f;
    }
    engine::TypeRegistry registry;
    std::unique_ptr<engine::World> world;
    // Declared after the world, so it is destroyed first, while the world it is attached to still
    // exists.
    engine::RenderWorld render;
    engine::Camera* cam = nullptr;
    const engine::Material* glass = nullptr;
};

TEST_F(FrameTest, OneBatchPerMeshWhateverTheColours) {
    // Multiples of 3 become spheres, which makes 10 spheres and 20 cubes in 30 different colours.
    // Colour must not split a batch, so two meshes give two batches.
    for (int i = 0; i < 30; ++i)
        Add(i % 3 == 0 ? "sphere" : "cube", {static_cast<float>(i % 5) - 2, 0, 0})
            ->SetMaterialColor({i / 30.0f, 0, 0});
    engine::FrameList f = Build();
    ASSERT_EQ(f.batches.size(), 2u);
    EXPECT_EQ(f.batches[0].count + f.batches[1].count, 30u);
    EXPECT_EQ(f.instances.size(), 30u);
}

TEST_F(FrameTest, HiddenThingsAreNotDrawn) {
    Add("cube", {0, 0, 0});
    Add("cube", {0, 0, -20});  // behind the camera
    Add("cube", {0, 0, 1000}); // beyond the far plane
    Add("cube", {200, 0, 5});  // far off to the side
    Add("cube", {0, 0, 5})->SetEnabled(false);
    Add("cube", {0, 1, 5})->gameObject().SetActive(false);
    Add("nosuchmesh", {0, 0, 5}); // logged, drawn as nothing
    engine::FrameList f = Build();
    EXPECT_EQ(f.instances.size(), 1u);
    // Only the three active cubes outside the view count as culled. The disabled one, the inactive
    // one and the one with an unknown mesh are left out without being counted.
    EXPECT_EQ(f.culled, 3);
    EXPECT_EQ(world->log().count(engine::LogLevel::Error), 1);
}

TEST_F(FrameTest, ReEnabledRenderersComeBack) {
    auto* r = Add("cube", {0, 0, 0});
    // Each switch off and on again must leave the renderer listed exactly once, neither lost nor
    // entered twice.
    r->gameObject().SetActive(false);
    r->gameObject().SetActive(true);
    r->SetEnabled(false);
    r->SetEnabled(true);
    EXPECT_EQ(Build().instances.size(), 1u);
    world->Destroy(&r->gameObject());
    // Carries out the pending destruction, after which r must not be used.
    world->FlushDestroyed();
    EXPECT_EQ(Build().instances.size(), 0u);
}

TEST_F(FrameTest, SeeThroughThingsComeAfterSolidOnesFarthestFirst) {
    Add("cube", {0, 0, 2}, glass);
    Add("cube", {0, 0, 8}, glass);
    Add("sphere", {1, 0, 5}, glass);
    Add("cube", {0, 0, 30});
    engine::FrameList f = Build();
    // One solid batch and three see-through ones. The two glass cubes share mesh and material but
    // cannot share a batch, because the sphere's depth lies between theirs.
    ASSERT_EQ(f.batches.size(), 4u);
    EXPECT_FALSE(f.batches[0].transparent);
    float last = 1e9f;
    for (size_t b = 1; b < f.batches.size(); ++b) {
        ASSERT_TRUE(f.batches[b].transparent);
        const engine::InstanceData& d = f.instances[f.batches[b].first];
        // Row 2, column 3 of the instance's transform is its z position. The camera looks along
        // +z, so a larger z is farther away; the expected order is 8, 5, 2, although they were
        // added as 2, 8, 5.
        float z = d.row[2][3];
        EXPECT_LT(z, last) << "batch " << b << " is nearer than the one before";
        last = z;
    }
}

TEST_F(FrameTest, SmallShapesOnScreenAreDrawnWithCoarserVersionsOfThemselves) {
    engine::Screen screen;
    screen.width = 720;
    screen.height = 1280;
    world->SetService<engine::Screen>(&screen);
    // With the camera at the origin, a point's z is its depth.
    cam->transform().SetPosition({0, 0, 0});
    cam->fieldOfView = 60;
    engine::MeshLibrary& meshes = render.meshes();
    const int sphere = meshes.Find("sphere");
    const std::vector<engine::MeshDetail> coarser = meshes.Coarser(sphere);
    ASSERT_EQ(coarser.size(), 2u);
    // Pixels per unit at a depth of one unit: 640 / tan(30 degrees).
    const float pixels = 640 / std::tan(engine::kPi / 6);
    // A version's error covers error * scale * pixels / depth pixels on screen. Dividing by 0.45
    // therefore picks the depth where it covers 0.45 of a pixel, just inside the half pixel
    // allowed, and 0.55 falls just outside. At ten times the size, 0.45 becomes 4.5 pixels and the
    // full sphere is needed.
    const struct {
        float depth, scale;
        int mesh;
    } cases[] = {
        {5, 1, sphere},                                          // close: every facet counts
        {pixels * coarser[0].error / 0.45f, 1, coarser[0].mesh}, // within half a pixel of the full one
        {pixels * coarser[1].error / 0.45f, 1, coarser[1].mesh},
        {pixels * coarser[1].error / 0.45f, 10, sphere}, // as far, but ten times as big
        {pixels * coarser[0].error / 0.55f, 1, sphere},  // the first version would stray too far
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // Only one sphere may exist at a time, or the single batch expected below would not hold.
        if (engine::GameObject* old = world->Find("Thing")) world->Destroy(old);
        world->FlushDestroyed();
        // The depth is that of the sphere's nearest point.
        Add("sphere", {0, 0, c.depth + 0.5f * c.scale})->transform().SetLocalScale(Vector3::one() * c.scale);
        engine::FrameList f = Build();
        ASSERT_EQ(f.batches.size(), 1u);
        EXPECT_EQ(f.batches[0].mesh, c.mesh);
    }
    // A mesh made in code is always drawn as it is.
    const int made = meshes.Add("bale", engine::MakeSphere());
    if (engine::GameObject* old = world->Find("Thing")) world->Destroy(old);
    world->FlushDestroyed();
    Add("bale", {0, 0, 400});
    engine::FrameList f = Build();
    ASSERT_EQ(f.batches.size(), 1u);
    EXPECT_EQ(f.batches[0].mesh, made);
}

TEST_F(FrameTest, OnlyBatchesThatReachTheFogsStartAreMarkedToBeFogged) {
    // The camera at z = -10 looks along +z with the fog from 45 units; a unit cube's bounding sphere
    // reaches 1.5 units (half its three sides) from its centre.
    cam->fogStart = 45;
    cam->fogEnd = 140;
    auto* shadowed = world->CreateGameObject("Shadowed")->AddComponent<engine::BlobShadow>();
    shadowed->size = 2;
    // Reach is z + 10 + 1.5 for a cube: 33.45 gives 44.95, just short of 45, and 33.6 gives 45.1,
    // just past it.
    const struct {
        const char* what;
        float nearZ, farZ; // a second cube of the same mesh and material when farZ > 0
        bool seeThrough;
        float shadowZ; // a blob shadow on the ground there when > 0
        bool fogged;
    } cases[] = {
        {"near: far side 41.5 units away", 30, 0, false, 0, false},
        {"far side just short of the start", 33.45f, 0, false, 0, false},
        {"far side just past the start", 33.6f, 0, false, 0, true},
        {"one of a batch reaches the fog", 0, 80, false, 0, true},
        {"see-through and near", 0, 0, true, 0, false},
        {"see-through and far", 60, 0, true, 0, true},
        {"a far shadow", 0, 0, false, 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<engine::MeshRenderer*> made{Add("cube", {0, 0, c.nearZ}, c.seeThrough ? glass : nullptr)};
        // Same mesh and no material, so both cubes share one batch, and the far one at 90 units
        // gets the whole batch marked.
        if (c.farZ > 0) made.push_back(Add("cube", {0, 0, c.farZ}));
        shadowed->gameObject().SetActive(c.shadowZ > 0);
        shadowed->transform().SetPosition({0, 0, c.shadowZ});
        engine::FrameList f = Build();
        ASSERT_FALSE(f.batches.empty());
        // The last batch is the one under test: the shadow's when there is a shadow, since it
        // comes after the solid cube, and otherwise the cubes' only batch.
        EXPECT_EQ(f.batches.back().fogged, c.fogged);
        if (c.shadowZ > 0) {
            EXPECT_FALSE(f.batches.front().fogged) << "the near cube's own batch";
        }
        // Inactive renderers stay out of the next case's frame, so its batches hold only its own
        // cubes.
        for (engine::MeshRenderer* r : made)
            r->gameObject().SetActive(false);
    }
}

TEST_F(FrameTest, RendererColourOverridesTheMaterialUntilANewMaterialArrives) {
    auto* r = Add("cube", {0, 0, 0}, glass);
    EXPECT_EQ(r->materialColor(), glass->color);
    r->SetMaterialColor(engine::Color::red());
    EXPECT_EQ(r->materialColor(), engine::Color::red());
    EXPECT_EQ(glass->color.r, 0.5f) << "the shared material is untouched";
    // A new material, even none, drops the renderer's own colour; with no material the colour is
    // white.
    r->SetMaterial(nullptr);
    EXPECT_EQ(r->materialColor(), engine::Color::white());
}

TEST_F(FrameTest, CullingLayersLeaveOtherLayersOut) {
    int portraits = world->layers().AddLayer("Portrait");
    Add("cube", {0, 0, 0});
    Add("cube", {1, 0, 0})->gameObject().SetLayer(portraits);
    cam->cullingLayers = {"Portrait"};
    EXPECT_EQ(Build().instances.size(), 1u);
    // An empty list means no filter, so both layers are drawn.
    cam->cullingLayers.clear();
    EXPECT_EQ(Build().instances.size(), 2u);
}

TEST_F(FrameTest, BoundsFollowTheTransform) {
    auto* r = Add("cube", {3, 0, 0});
    r->transform().SetLocalScale({2, 4, 2});
    r->transform().SetEulerAngles({0, 45, 0});
    engine::Bounds b = r->bounds();
    EXPECT_NEAR(b.center.x, 3, 1e-5f);
    // Half sides of 1 in x and z turned by 45 degrees reach cos 45 + sin 45 = 1.414 along x. The
    // turn is about y, so the height stays at 4 / 2 = 2.
    EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-4f) << "a turned square reaches out to its diagonal";
    EXPECT_NEAR(b.extents.y, 2, 1e-5f);
}

TEST_F(FrameTest, BlobShadowShrinksAndFadesWithHeight) {
    auto* s = world->CreateGameObject("Body")->AddComponent<engine::BlobShadow>();
    s->size = 2;
    s->opacity = 0.5f;
    s->fadeHeight = 4;
    struct Case {
        float y, diameter, alpha;
    } cases[] = {{0, 2, 0.5f}, {-1, 2, 0.5f}, {2, 1.5f, 0.25f}, {4, 1, 0}, {9, 1, 0}};
    for (const Case& c : cases) {
        float d = 0, a = 0;
        s->ShapeAt(c.y, d, a);
        EXPECT_NEAR(d, c.diameter, 1e-5f) << c.y;
        EXPECT_NEAR(a, c.alpha, 1e-5f) << c.y;
    }
}

} // namespace
