// Renders small scenes offscreen and checks the colours of known pixels.
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_list.h"
#include "tests/engine/render/gl_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using testgl::Near;
using testgl::Show;

constexpr const char* kScene = R"({"objects": [
  {"name": "Camera", "position": [0, 1, -10],
   "components": [{"type": "Camera", "fieldOfView": 60, "skyTop": "#2040C0", "skyHorizon": "#E0D0B0",
                   "fogStart": 1000, "fogEnd": 2000}]},
  {"name": "Sun", "components": [{"type": "Light", "color": [1, 1, 1], "ambient": [0.2, 0.2, 0.2]}]},
  {"name": "Red", "position": [0, 1, 0], "scale": [2, 2, 2],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#FF0000"}]},
  {"name": "Green", "position": [-2.5, 1, 0],
   "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": {"asset": "materials/unlit"}, "color": "#00FF00"}]},
  {"name": "White", "position": [2.5, 1, 0], "scale": [1.5, 1.5, 1.5],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/lit"}}]},
  {"name": "Glass", "position": [-0.5, 1, -2], "scale": [1, 1, 0.1],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/glass"}}]}
]})";

class PixelTest : public testgl::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        world->SetContentDir(std::string(HT_TEST_DIR) + "/engine/render/content");
    }
    engine::Camera* Cam() { return world->Find("Camera")->GetComponent<engine::Camera>(); }
    testgl::Pixel AtWorld(engine::Vector3 p) {
        engine::Vector3 s = Cam()->WorldToScreenPoint(p);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

TEST_F(PixelTest, ObjectsAppearWhereTheCameraProjectsThem) {
    ASSERT_TRUE(world->LoadSceneFromText("Pixels", kScene, engine::LoadSceneMode::Single));
    DrawFrame();
    // The middle of the screen sees the red cube (unlit: its exact colour).
    testgl::Pixel centre = At(kW / 2 + 10, kH / 2);
    EXPECT_TRUE(Near(centre, 255, 0, 0)) << Show(centre);
    // The sphere's centre, projected by the camera's own conversion, is green on screen.
    testgl::Pixel green = AtWorld({-2.5f, 1, 0});
    EXPECT_TRUE(Near(green, 0, 255, 0)) << Show(green);
    // Half-transparent blue glass over the red cube blends the two.
    testgl::Pixel glass = AtWorld({-0.5f, 1, -2});
    EXPECT_TRUE(Near(glass, 128, 0, 128, 12)) << Show(glass);
}

TEST_F(PixelTest, LitFrontFacesFaceTheLightAndBackFacesAreCulled) {
    ASSERT_TRUE(world->LoadSceneFromText("Pixels", kScene, engine::LoadSceneMode::Single));
    DrawFrame();
    // The light travels away from the camera, so the white cube's front face gets all of it; were the
    // winding wrong, the dark back face (ambient only) would show instead.
    testgl::Pixel front = AtWorld({2.5f, 1, -0.75f});
    EXPECT_GT(front.r, 235) << Show(front);
    EXPECT_TRUE(Near(front, front.r, front.r, front.r, 2))
        << "white light keeps white white: " << Show(front);
}

TEST_F(PixelTest, EachFaceOfALitShapeIsLitAsOneFlatFace) {
    // A white cube turned to show three faces under a slanting light: both triangles of a face take that
    // face's light, and the three faces differ. (Neighbouring faces share their corners on the GPU; a
    // triangle lit by a neighbour's normal would show here.)
    ASSERT_TRUE(world->LoadSceneFromText("Faces", R"({"objects": [
      {"name": "Camera", "position": [0, 0, -6], "components": [{"type": "Camera", "fieldOfView": 50}]},
      {"name": "Sun", "rotation": [20, -30, 0],
       "components": [{"type": "Light", "color": [1, 1, 1], "ambient": [0.2, 0.2, 0.2]}]},
      {"name": "Box", "rotation": [30, 40, 0], "scale": [2, 2, 2],
       "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/lit"}}]}
    ]})",
                                         engine::LoadSceneMode::Single));
    DrawFrame();
    const engine::Transform& box = world->Find("Box")->transform();
    const engine::Vector3 eye = world->Find("Camera")->transform().position();
    std::vector<int> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f}) {
            // Points on the face off its diagonal on either side: one in each of its two triangles.
            auto on = [&](float u, float v) {
                engine::Vector3 p;
                float* c = &p.x;
                c[axis] = side;
                c[(axis + 1) % 3] = u;
                c[(axis + 2) % 3] = v;
                return box.TransformPoint(p);
            };
            const engine::Vector3 centre = on(0, 0);
            if (engine::Vector3::Dot(centre - box.position(), eye - centre) <= 0) continue; // faces away
            const testgl::Pixel a = AtWorld(on(0.3f, -0.3f)), b = AtWorld(on(-0.3f, 0.3f));
            SCOPED_TRACE(testing::Message() << "face " << axis << (side > 0 ? "+" : "-"));
            EXPECT_TRUE(Near(a, b.r, b.g, b.b, 1)) << Show(a) << " against " << Show(b);
            EXPECT_TRUE(Near(a, a.r, a.r, a.r, 2)) << "white light on a white face: " << Show(a);
            faces.push_back(a.r);
        }
    ASSERT_EQ(faces.size(), 3u);
    std::sort(faces.begin(), faces.end());
    EXPECT_GT(faces[1] - faces[0], 8);
    EXPECT_GT(faces[2] - faces[1], 8);
}

TEST_F(PixelTest, SkyRunsFromTheHorizonColourUpToTheTopColour) {
    ASSERT_TRUE(world->LoadSceneFromText("Pixels", kScene, engine::LoadSceneMode::Single));
    DrawFrame();
    // Below the horizon (the camera looks level): the horizon colour.
    testgl::Pixel low = At(4, 10);
    EXPECT_TRUE(Near(low, 0xE0, 0xD0, 0xB0, 2)) << Show(low);
    // At the top the colour has moved toward the top colour: less red, more blue.
    testgl::Pixel top = At(4, kH - 1);
    EXPECT_LT(top.r, low.r - 60) << Show(top);
    EXPECT_GT(top.b, low.b - 10) << Show(top);
    EXPECT_LT(top.g, low.g) << Show(top);
}

TEST_F(PixelTest, AViewThatLooksDownBelowTheHorizonDrawsNoSkyAndLooksTheSame) {
    ASSERT_TRUE(world->LoadSceneFromText("Pixels", kScene, engine::LoadSceneMode::Single));
    engine::Transform& cam = world->Find("Camera")->transform();
    // Half the view's height is 30 degrees: pitched down by more, all of it lies below the horizon.
    const struct {
        float pitchDown;
        bool sky;
    } cases[] = {{0, true}, {29, true}, {31, false}, {80, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitchDown);
        cam.SetEulerAngles({c.pitchDown, 0, 0});
        cam.SetPosition({500, 50, 0}); // far off to the side of the scene's things
        DrawFrame();
        EXPECT_EQ(render.lastStats().drawCalls, c.sky ? 1 : 0) << "nothing else is in sight";
        testgl::Pixel top = At(kW / 2, kH - 1);
        if (!c.sky) {
            EXPECT_TRUE(Near(top, 0xE0, 0xD0, 0xB0, 0)) << "the horizon's colour: " << Show(top);
        }
    }
}

TEST_F(PixelTest, SeeThroughThingsBlendOverTheSkyAndSolidOnesHideIt) {
    const char* scene = R"({"objects": [
      {"name": "Camera", "position": [0, 1, -10],
       "components": [{"type": "Camera", "fieldOfView": 60, "skyTop": "#2040C0", "skyHorizon": "#E0D0B0",
                       "fogStart": 1000, "fogEnd": 2000}]},
      {"name": "Glass", "position": [-1, 3, -2], "scale": [1, 1, 0.1],
       "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/glass"}}]},
      {"name": "Red", "position": [1, 3, -2],
       "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#FF0000"}]}
    ]})";
    ASSERT_TRUE(world->LoadSceneFromText("Sky", scene, engine::LoadSceneMode::Single));
    DrawFrame();
    // The sky depends on the row only: the same row beside the glass shows what lies behind it.
    engine::Vector3 glass = Cam()->WorldToScreenPoint({-1, 3, -2.05f});
    const int y = static_cast<int>(glass.y);
    testgl::Pixel behind = At(2, y);
    testgl::Pixel seen = At(static_cast<int>(glass.x), y);
    EXPECT_TRUE(Near(seen, behind.r / 2, behind.g / 2, behind.b / 2 + 128, 4))
        << "half-transparent blue over the sky " << Show(behind) << ": " << Show(seen);
    testgl::Pixel red = AtWorld({1, 3, -2.5f});
    EXPECT_TRUE(Near(red, 255, 0, 0)) << Show(red);
}

TEST_F(PixelTest, FogFadesFarThingsToTheHorizonAndLeavesNearOnesTheirExactColour) {
    // Three red cubes of one batch (near, halfway into the fog, past its end) and a green ball on its own.
    const char* scene = R"({"objects": [
      {"name": "Camera", "position": [0, 1, -10],
       "components": [{"type": "Camera", "fieldOfView": 60, "skyHorizon": "#E0D0B0", "fogStart": 20, "fogEnd": 60}]},
      {"name": "Near", "position": [-1.5, 1, 0],
       "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#FF0000"}]},
      {"name": "Halfway", "position": [3, 1, 32], "scale": [3, 3, 3],
       "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#FF0000"}]},
      {"name": "Far", "position": [-25, 1, 95], "scale": [10, 10, 10],
       "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#FF0000"}]},
      {"name": "Ball", "position": [1.5, 1, 0],
       "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": {"asset": "materials/unlit"}, "color": "#00FF00"}]}
    ]})";
    ASSERT_TRUE(world->LoadSceneFromText("Fog", scene, engine::LoadSceneMode::Single));
    DrawFrame();
    EXPECT_TRUE(Near(AtWorld({-1.5f, 1, -0.5f}), 255, 0, 0, 0)) << Show(AtWorld({-1.5f, 1, -0.5f}));
    EXPECT_TRUE(Near(AtWorld({1.5f, 1, -0.5f}), 0, 255, 0, 0)) << Show(AtWorld({1.5f, 1, -0.5f}));
    EXPECT_TRUE(Near(AtWorld({-25, 1, 90}), 0xE0, 0xD0, 0xB0, 1))
        << "past the fog's end: the horizon's colour";
    // The halfway cube's front face, 40.6 units off: a little over half fogged.
    const engine::Vector3 face{3, 1, 30.5f};
    const float fog = ((face - engine::Vector3{0, 1, -10}).magnitude() - 20) / 40;
    testgl::Pixel mid = AtWorld(face);
    EXPECT_TRUE(Near(mid, static_cast<int>(255 * (1 - fog) + 0xE0 * fog), static_cast<int>(0xD0 * fog),
                     static_cast<int>(0xB0 * fog), 3))
        << "fog " << fog << ": " << Show(mid);
}

TEST_F(PixelTest, BlobShadowDarkensTheGroundUnderItsObjectOnly) {
    const char* scene = R"({"objects": [
      {"name": "Camera", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Ground", "scale": [40, 1, 40],
       "components": [{"type": "MeshRenderer", "mesh": "plane", "material": {"asset": "materials/unlit"}, "color": "#C9C3B8"}]},
      {"name": "Box", "position": [0, 0.5, 0], "components": [{"type": "BlobShadow", "size": 3, "opacity": 0.6}]}
    ]})";
    ASSERT_TRUE(world->LoadSceneFromText("Shadow", scene, engine::LoadSceneMode::Single));
    DrawFrame();
    testgl::Pixel under = AtWorld({0, 0, 0});
    testgl::Pixel beside = AtWorld({3, 0, 3});
    EXPECT_TRUE(Near(beside, 0xC9, 0xC3, 0xB8, 2)) << Show(beside);
    EXPECT_LT(under.r, beside.r - 60) << Show(under);
    // Raised high above the ground, the shadow fades out.
    world->Find("Box")->transform().SetPosition({0, 10, 0});
    DrawFrame();
    EXPECT_TRUE(Near(AtWorld({0, 0, 0}), 0xC9, 0xC3, 0xB8, 2)) << Show(AtWorld({0, 0, 0}));
}

TEST_F(PixelTest, CameraDrawsIntoARenderTextureWithAClearBackground) {
    const char* scene = R"({"objects": [
      {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "PortraitCamera", "position": [1000, 0, -3],
       "components": [{"type": "Camera", "targetTexture": "portrait", "targetWidth": 64, "targetHeight": 64,
                       "transparentBackground": true, "renderOnDemand": true}]},
      {"name": "Model", "position": [1000, 0, 0],
       "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": {"asset": "materials/unlit"}, "color": "#FFD000"}]}
    ]})";
    ASSERT_TRUE(world->LoadSceneFromText("Portrait", scene, engine::LoadSceneMode::Single));
    DrawFrame();
    int w = 0, h = 0;
    std::vector<uint8_t> px = renderer->ReadRenderTexture(render.RenderTextureId("portrait"), w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    auto at = [&](int x, int y) {
        size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return testgl::Pixel{px[i], px[i + 1], px[i + 2], px[i + 3]};
    };
    EXPECT_TRUE(Near(at(32, 32), 255, 208, 0)) << Show(at(32, 32));
    EXPECT_EQ(at(32, 32).a, 255);
    EXPECT_EQ(at(1, 1).a, 0) << "outside the model the texture stays clear";
    // The main camera, looking elsewhere, shows only sky.
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), 0xF3, 0xE9, 0xD8, 3)) << Show(At(kW / 2, kH / 2));
}

TEST_F(PixelTest, WhatMovesBetweenFramesIsDrawnWhereItIsNowByEveryCamera) {
    // The screen's camera and a render texture's both look at the same spot; between two frames a red
    // box leaves it and a green one takes its place (the cameras of one frame share the boxes' poses).
    ASSERT_TRUE(world->LoadSceneFromText("Moves", R"({"objects": [
      {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Side", "position": [0, 0, -6],
       "components": [{"type": "Camera", "targetTexture": "side", "targetWidth": 32, "targetHeight": 32}]},
      {"name": "Red", "scale": [2, 2, 2],
       "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#FF0000"}]},
      {"name": "Green", "position": [50, 0, 0], "scale": [2, 2, 2],
       "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#00FF00"}]}
    ]})",
                                         engine::LoadSceneMode::Single));
    auto middleOfTexture = [&] {
        int w = 0, h = 0;
        std::vector<uint8_t> px = renderer->ReadRenderTexture(render.RenderTextureId("side"), w, h);
        const size_t i = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
        return testgl::Pixel{px.at(i), px.at(i + 1), px.at(i + 2), px.at(i + 3)};
    };
    DrawFrame();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), 255, 0, 0)) << Show(At(kW / 2, kH / 2));
    EXPECT_TRUE(Near(middleOfTexture(), 255, 0, 0)) << Show(middleOfTexture());
    world->Find("Red")->transform().SetPosition({-50, 0, 0});
    world->Find("Green")->transform().SetPosition({0, 0, 0});
    DrawFrame();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), 0, 255, 0)) << Show(At(kW / 2, kH / 2));
    EXPECT_TRUE(Near(middleOfTexture(), 0, 255, 0)) << Show(middleOfTexture());
}

TEST_F(PixelTest, ManyRenderTexturesInOneFrameEachShowTheirOwnViewInDepthOrder) {
    // Six portraits of one size, each of a near box in front of a far ball of another colour; the ball's
    // mesh comes later, so it is drawn after the box and shows only if depth is not tested.
    std::string objects =
        R"({"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]})";
    const char* colours[] = {"#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#00FFFF", "#FF00FF"};
    for (int i = 0; i < 6; ++i) {
        const std::string x = std::to_string(1000 + 100 * i);
        objects +=
            R"(, {"name": "Cam)" + std::to_string(i) + R"(", "position": [)" + x +
            R"(, 0, -3], "components": [{"type": "Camera", "targetTexture": "p)" + std::to_string(i) +
            R"(", "targetWidth": 32, "targetHeight": 32, "transparentBackground": true, "renderOnDemand": true}]})" +
            R"(, {"name": "Near", "position": [)" + x +
            R"(, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": ")" +
            colours[i] + R"("}]})" + R"(, {"name": "Far", "position": [)" + x +
            R"(, 0, 3], "scale": [4, 4, 4], "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": {"asset": "materials/unlit"}, "color": "#808080"}]})";
    }
    ASSERT_TRUE(world->LoadSceneFromText("Portraits", "{\"objects\": [" + objects + "]}",
                                         engine::LoadSceneMode::Single));
    DrawFrame();
    EXPECT_LE(renderer->targetsInFlight(), 2u) << "the driver is never handed all six at once";
    for (int i = 0; i < 6; ++i) {
        int w = 0, h = 0;
        std::vector<uint8_t> px =
            renderer->ReadRenderTexture(render.RenderTextureId("p" + std::to_string(i)), w, h);
        ASSERT_EQ(w, 32);
        const size_t mid = (16u * 32 + 16) * 4;
        testgl::Pixel p{px[mid], px[mid + 1], px[mid + 2], px[mid + 3]};
        const int r = i == 0 || i == 3 || i == 5 ? 255 : 0, g = i == 1 || i == 3 || i == 4 ? 255 : 0,
                  b = i == 2 || i == 4 || i == 5 ? 255 : 0;
        EXPECT_TRUE(Near(p, r, g, b)) << "portrait " << i << ": " << Show(p);
        const size_t edge = (16u * 32 + 9) * 4;
        EXPECT_TRUE(Near({px[edge], px[edge + 1], px[edge + 2], px[edge + 3]}, 128, 128, 128))
            << "portrait " << i << " shows the ball round the box";
    }
}

// Portrait cameras, each filling its view with a wall of its own colour; small ones share a sheet.
std::string WallPortraits(const std::vector<std::pair<int, const char*>>& sizeAndColour,
                          const std::string& more = {}) {
    std::string objects =
        R"({"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]})";
    for (size_t i = 0; i < sizeAndColour.size(); ++i) {
        const std::string x = std::to_string(1000 + 100 * i), size = std::to_string(sizeAndColour[i].first);
        objects +=
            R"(, {"name": "Cam)" + std::to_string(i) + R"(", "position": [)" + x +
            R"(, 0, -3], "components": [{"type": "Camera", "targetTexture": "p)" + std::to_string(i) +
            R"(", "targetWidth": )" + size + R"(, "targetHeight": )" + size +
            R"(, "transparentBackground": true, "renderOnDemand": true}]})" +
            R"(, {"name": "Wall", "position": [)" + x +
            R"(, 0, 0], "scale": [40, 40, 1], "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": ")" +
            sizeAndColour[i].second + R"("}]})";
    }
    return "{\"objects\": [" + objects + more + "]}";
}

TEST_F(PixelTest, SmallRenderTexturesDrawnInOneFrameReachTheDriverAsOneBatch) {
    ASSERT_TRUE(world->LoadSceneFromText(
        "Portraits",
        WallPortraits({{32, "#FF0000"}, {32, "#00FF00"}, {32, "#FFFF00"}, {64, "#0000FF"}, {256, "#00FFFF"}}),
        engine::LoadSceneMode::Single));
    DrawFrame();
    // The three of 32 pixels share a sheet, the one of 64 another; the big one has a texture of its own.
    EXPECT_EQ(render.lastStats().targetBatches, 3);
    const int colours[][3] = {{255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {0, 255, 255}};
    for (int i = 0; i < 5; ++i) {
        int w = 0, h = 0;
        std::vector<uint8_t> px =
            renderer->ReadRenderTexture(render.RenderTextureId("p" + std::to_string(i)), w, h);
        ASSERT_EQ(w, i == 4 ? 256 : i == 3 ? 64 : 32);
        for (int x : {0, w - 1}) {
            const size_t at = (static_cast<size_t>(h / 2) * w + x) * 4;
            EXPECT_TRUE(Near({px[at], px[at + 1], px[at + 2], px[at + 3]}, colours[i][0], colours[i][1],
                             colours[i][2], 0))
                << "portrait " << i << " at x " << x << ": "
                << Show({px[at], px[at + 1], px[at + 2], px[at + 3]});
        }
    }
    // Drawn again the next frame, only what was asked for.
    world->Find("Cam1")->GetComponent<engine::Camera>()->RequestRender();
    DrawFrame();
    EXPECT_EQ(render.lastStats().targetBatches, 1);
}

TEST_F(PixelTest, ASpriteShowsItsRenderTexturesCellOfASheetUpToItsEdgesAndNoMore) {
    // Red and green portraits side by side in one sheet, a blue box in the middle of the green one; the green
    // one is shown five times its size, so that the sprite's edge pixels sample beyond its outermost texels.
    const std::string box =
        R"(, {"name": "Box", "position": [1100, 0, -1], "scale": [0.4, 0.4, 0.4], "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#0000FF"}]})";
    ASSERT_TRUE(world->LoadSceneFromText("Portraits", WallPortraits({{32, "#FF0000"}, {32, "#00FF00"}}, box),
                                         engine::LoadSceneMode::Single));
    DrawFrame();
    engine::SpriteList list;
    const engine::SpriteTexture green{engine::SpriteTexture::Kind::RenderTexture,
                                      render.RenderTextureId("p1")};
    const engine::Color white = engine::Color::white();
    const engine::SpriteVertex quad[4] = {
        engine::MakeSpriteVertex({20, 20}, 0, 0, white), engine::MakeSpriteVertex({180, 20}, 1, 0, white),
        engine::MakeSpriteVertex({180, 180}, 1, 1, white), engine::MakeSpriteVertex({20, 180}, 0, 1, white)};
    list.AddQuad(green, quad);
    renderer->BeginFrame({kW, kH});
    renderer->ClearScreen(engine::Color::black());
    renderer->DrawSprites(render, list);
    pixels = renderer->ReadScreen(width, height);
    for (int x : {20, 21, 178, 179})
        EXPECT_TRUE(Near(At(x, 100), 0, 255, 0, 0)) << "x " << x << ": " << Show(At(x, 100));
    EXPECT_TRUE(Near(At(100, 100), 0, 0, 255, 0)) << "the box in the middle: " << Show(At(100, 100));
    EXPECT_TRUE(Near(At(19, 100), 0, 0, 0, 0)) << Show(At(19, 100));
}

TEST_F(PixelTest, InstancedObjectsShareOneDrawCall) {
    std::string objects =
        R"({"name": "Camera", "position": [0, 20, -30], "rotation": [30, 0, 0], "components": [{"type": "Camera"}]})";
    for (int i = 0; i < 100; ++i)
        objects += ", {\"name\": \"Box" + std::to_string(i) + "\", \"position\": [" +
                   std::to_string(i % 10 * 2 - 9) + ", 0, " + std::to_string(i / 10 * 2) +
                   "], \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"cube\", \"color\": [" +
                   std::to_string((i % 7) / 7.0) + ", 0.5, 0.5]}]}";
    ASSERT_TRUE(
        world->LoadSceneFromText("Boxes", "{\"objects\": [" + objects + "]}", engine::LoadSceneMode::Single));
    DrawFrame();
    engine::FrameStats s = render.lastStats();
    EXPECT_EQ(s.instances, 100);
    EXPECT_EQ(s.drawCalls, 1) << "one instanced draw for all the boxes, whatever their colours (and no sky: "
                                 "the view looks down from the horizon)";
    EXPECT_EQ(s.triangles, 100 * 12);
}

} // namespace
