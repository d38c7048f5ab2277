// A real frame: the player's character behind a shop front is seen through it.
#include "engine/render/gl_fixture.h"
#include "engine/render/png.h"
#include "game/camera/view_ray.h"
#include "scenery_fixture.h"

#include <cstdlib>
#include <filesystem>

using namespace gametest;

namespace {

class SeeThrough : public SceneryFixture {
protected:
    static constexpr int kW = 180, kH = 320; // a portrait phone screen, small

    void SetUp() override {
        SceneryFixture::SetUp();
        screen.width = kW;
        screen.height = kH;
        world.SetService<engine::Screen>(&screen);
        render.Attach(world);
        std::string err;
        ASSERT_TRUE(gl.Open(kW, kH, err)) << "no offscreen GL context: " << err;
        renderer = std::make_unique<engine::GlRenderer>(gl.gl, world.log());
        ASSERT_TRUE(renderer->Init(err)) << err;
        render.SetBackend(renderer.get());

        ground.color = engine::Color::Hex(0x6B8E5A);
        body.color = engine::Color::Hex(0x1E5BFF);
        body.unlit = true;
        GameObject* g = world.CreateGameObject("Ground");
        g->transform().SetLocalScale({40, 1, 40});
        auto* gr = g->AddComponent<engine::MeshRenderer>();
        gr->mesh = "plane";
        gr->SetMaterial(&ground);
        GameObject* b = world.CreateGameObject("Body", &player->transform());
        b->transform().SetLocalPosition({0, 1, 0});
        auto* br = b->AddComponent<engine::MeshRenderer>();
        br->mesh = "capsule";
        br->SetMaterial(&body);
        shopOriginal.unlit = true;
        shopClear.unlit = true;
    }
    void TearDown() override {
        render.SetBackend(nullptr);
        renderer.reset();
        render.Detach();
    }
    // A front at z whose two front meshes are big slabs standing between the camera and the player.
    FrontTransparents* Front(float z) {
        FrontTransparents* f = MakeFront(z);
        for (auto& r : f->aboutShops) {
            r->transform().SetLocalScale({5, 8, 0.5f});
            r->transform().SetLocalPosition({r->name() == "FrontLeft" ? -2.5f : 2.5f, 4, 0});
        }
        for (auto& r : f->buildingLogo)
            r->transform().SetLocalScale({0.01f, 0.01f, 0.01f}); // tucked away: the slabs carry the look
        return f;
    }
    testgl::Pixel PlayerPixel() {
        world.Step(1.0f / 60);
        pixels = renderer->ReadScreen(width, height);
        Vector3 s = camera->WorldToScreenPoint(player->transform().position() + Vector3{0, 1, 0});
        int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    engine::Screen screen;
    engine::RenderWorld render;
    testgl::GlContext gl;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    engine::Material ground, body;
};

} // namespace

TEST_F(SeeThrough, ThePlayerBehindAShopFrontShowsThroughIt) {
    FrontTransparents* f = Front(-1.5f);
    // With the front kept solid the character is hidden behind the shop's colour.
    f->SetEnabled(false);
    testgl::Pixel hidden = PlayerPixel();
    EXPECT_TRUE(testgl::Near(hidden, 0xC0, 0x39, 0x2B, 10)) << testgl::Show(hidden);
    EXPECT_EQ(f->aboutShops[0]->sharedMaterial(), &shopOriginal);

    f->SetEnabled(true);
    testgl::Pixel seen = PlayerPixel(); // the front sees that it hides the player and clears up
    seen = PlayerPixel();
    EXPECT_EQ(f->aboutShops[0]->sharedMaterial(), &shopClear);
    // The character's blue dominates through the see-through front.
    EXPECT_GT(seen.b, seen.r + 40) << testgl::Show(seen);
    EXPECT_GT(seen.b, 120) << testgl::Show(seen);

    if (const char* dir = std::getenv("HT_SCREENSHOT_DIR")) {
        std::string err;
        std::string path = (std::filesystem::path(dir) / "see_through_front.png").string();
        EXPECT_TRUE(engine::WritePng(path, width, height, pixels, err)) << err;
    }
}

namespace {

// The game's kind of see-through: solid in its own colour except for a circle round the player.
class CutAway : public SeeThrough {
protected:
    engine::Material wallCut;
    void SetUp() override {
        SeeThrough::SetUp();
        wallCut.color = {0.75f, 0.22f, 0.17f, 0.25f};
        wallCut.transparent = true;
        wallCut.cutaway = true;
        wallCut.unlit = true;
        camera->focus = player;
        camera->focusOffset = {0, 1, 0};
        camera->cutawayRadius = 1.5f;
    }
    testgl::Pixel At(Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        size_t i = (static_cast<size_t>(s.y) * width + static_cast<size_t>(s.x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
};

} // namespace

TEST_F(CutAway, AFrontHidingThePlayerOpensRoundItAndStaysSolidElsewhere) {
    FrontTransparents* f = Front(-1.5f);
    f->shopTransparent = &wallCut;
    PlayerPixel();
    testgl::Pixel seen = PlayerPixel();
    ASSERT_EQ(f->aboutShops[0]->sharedMaterial(), &wallCut);
    EXPECT_GT(seen.b, seen.r + 40) << testgl::Show(seen); // the character shows through the circle
    // Away from the circle the front keeps its own colour, fully: it still looks like a wall.
    for (Vector3 p : {Vector3{-3, 6, -1.8f}, Vector3{3, 6, -1.8f}, Vector3{-3, 1.5f, -1.8f}}) {
        testgl::Pixel wall = At(p);
        EXPECT_TRUE(testgl::Near(wall, 0xC0, 0x39, 0x2B, 12)) << testgl::Show(wall) << " at x " << p.x;
    }
    // While it is drawn see-through the front still stops the view ray and the character's body.
    EXPECT_EQ(ViewRayHit(world), &f->gameObject());
    auto* body = player->GetComponent<engine::Rigidbody>();
    body->AddForce({0, 0, -4}); // walk into the wall
    for (int i = 0; i < 90; ++i)
        world.Step(1.0f / 60);
    EXPECT_GT(player->transform().position().z, -1.0f) << "went into the wall";
    EXPECT_LT(player->transform().position().z, -0.1f) << "never reached the wall";
    EXPECT_EQ(f->aboutShops[0]->sharedMaterial(), &wallCut);
    // The same push with the wall's collider off carries the character through where the wall stood.
    f->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    body->AddForce({0, 0, -4});
    for (int i = 0; i < 90; ++i)
        world.Step(1.0f / 60);
    EXPECT_LT(player->transform().position().z, -2.0f);

    if (const char* dir = std::getenv("HT_SCREENSHOT_DIR")) {
        std::string err;
        std::string path = (std::filesystem::path(dir) / "cut_away_front.png").string();
        EXPECT_TRUE(engine::WritePng(path, width, height, pixels, err)) << err;
    }
}

TEST_F(CutAway, AStackInFrontOfThePlayerShowsItsSilhouette) {
    // A column of nine boxes carried in front of the chest, between the camera and the character.
    engine::Material cardboard;
    cardboard.color = engine::Color::Hex(0xA8643A);
    cardboard.unlit = true;
    GameObject* stack = world.CreateGameObject("Stack", &player->transform());
    stack->transform().SetLocalPosition({0, 1.0f + 9 * 0.75f / 2, -0.6f});
    stack->transform().SetLocalScale({0.9f, 9 * 0.75f, 0.9f});
    auto* sr = stack->AddComponent<engine::MeshRenderer>();
    sr->SetMaterial(&cardboard);
    // The character's body part (a skinned renderer, as the game's bodies are).
    GameObject* torso = world.CreateGameObject("Torso", &player->transform());
    torso->transform().SetLocalPosition({0, 1, 0});
    torso->AddComponent<engine::SkinnedMeshRenderer>()->mesh = "capsule";
    torso->GetComponent<engine::SkinnedMeshRenderer>()->SetMaterial(&body);

    camera->silhouetteColor = {0.84f, 0.37f, 0.0f, 0}; // no silhouette: the stack hides the character
    testgl::Pixel hidden = PlayerPixel();
    EXPECT_TRUE(testgl::Near(hidden, 0xA8, 0x64, 0x3A, 10)) << testgl::Show(hidden);
    camera->silhouetteColor.a = 0.6f;
    testgl::Pixel shown = PlayerPixel();
    // 60 % vermillion over the cardboard.
    EXPECT_TRUE(testgl::Near(shown, 0xC4, 0x60, 0x17, 14)) << testgl::Show(shown);
    // Where nothing hides it the character looks as ever, not tinted.
    stack->SetActive(false);
    testgl::Pixel clear = PlayerPixel();
    EXPECT_TRUE(testgl::Near(clear, 0x1E, 0x5B, 0xFF, 10)) << testgl::Show(clear);
}
