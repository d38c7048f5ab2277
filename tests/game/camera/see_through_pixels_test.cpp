// A real frame: the player's character behind a shop front is seen through it.
#include "engine/render/gl_fixture.h"
#include "engine/render/png.h"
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
