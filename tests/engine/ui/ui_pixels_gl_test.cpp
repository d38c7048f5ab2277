// The UI drawn over the 3D view, checked pixel by pixel on an offscreen screen.
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/render/gl_fixture.h"

namespace {

using testgl::Near;
using testgl::Show;

class UiPixels : public testgl::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        engine::RegisterUiTypes(registry);
        world->SetContentDir(std::string(HT_TEST_DIR) + "/engine/ui/content");
        ui.Attach(*world);
    }
    void TearDown() override {
        ui.Detach();
        RenderFixture::TearDown();
    }
    engine::UiSystem ui;
};

// The screen is 200×300; the canvas's reference resolution matches it, so units are pixels.
constexpr const char* kScene = R"({"objects": [
  {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "skyHorizon": "#202020", "skyTop": "#202020"}]},
  {"name": "PortraitCamera", "position": [1000, 0, -3],
   "components": [{"type": "Camera", "targetTexture": "portrait", "targetWidth": 32, "targetHeight": 32,
                   "transparentBackground": true}]},
  {"name": "Model", "position": [1000, 0, 0], "scale": [3, 3, 3],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#00C0FF"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 300]}], "children": [
    {"name": "Halves", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [10, 10], "sizeDelta": [40, 40]},
      {"type": "Image", "sprite": {"asset": "sprites/halves"}}]},
    {"name": "Dot", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-10, 10], "sizeDelta": [40, 40]},
      {"type": "Image", "sprite": {"asset": "sprites/circle"}, "color": "#FFFF00"}]},
    {"name": "Half", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 80], "sizeDelta": [100, 20]},
      {"type": "Image", "imageType": "Filled", "fillAmount": 0.5, "color": "#00FF00"}]},
    {"name": "Portrait", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -80], "sizeDelta": [60, 60]},
      {"type": "Image", "sprite": {"asset": "sprites/portrait"}}]},
    {"name": "Label", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [180, 60]},
      {"type": "Text", "text": "8888", "fontSize": 48, "alignment": "MiddleCenter", "color": "#FFFFFF"}]}
  ]}
]})";

TEST_F(UiPixels, ImagesTextAndPortraitsLandWhereTheyAreLaidOut) {
    ASSERT_TRUE(world->LoadSceneFromText("UI", kScene, engine::LoadSceneMode::Single));
    DrawFrame();
    DrawFrame(); // the portrait drawn in the first frame shows from then on as well
    // A sprite from a text file, right way up: red below, blue above.
    EXPECT_TRUE(Near(At(30, 15), 255, 0, 0)) << Show(At(30, 15));
    EXPECT_TRUE(Near(At(30, 45), 0, 0, 255)) << Show(At(30, 45));
    // A code-made circle, tinted: yellow in the middle, the backdrop in its square's corner.
    EXPECT_TRUE(Near(At(170, 30), 255, 255, 0)) << Show(At(170, 30));
    EXPECT_TRUE(Near(At(152, 12), 0x20, 0x20, 0x20)) << Show(At(152, 12));
    // A bar half filled from the left.
    EXPECT_TRUE(Near(At(75, 230), 0, 255, 0)) << Show(At(75, 230));
    EXPECT_TRUE(Near(At(125, 230), 0x20, 0x20, 0x20)) << Show(At(125, 230));
    // The portrait camera's render texture, shown by an image.
    EXPECT_TRUE(Near(At(100, 70), 0, 0xC0, 0xFF, 8)) << Show(At(100, 70));
    // Text: some of the label's box is lit, its outside is not.
    int lit = 0;
    for (int y = 130; y < 170; ++y)
        for (int x = 20; x < 180; ++x)
            if (At(x, y).r > 200) lit++;
    EXPECT_GT(lit, 150) << "the digits are drawn";
    EXPECT_TRUE(Near(At(100, 190), 0x20, 0x20, 0x20)) << Show(At(100, 190));
}

TEST_F(UiPixels, TheWholeUiTakesAFewDrawCalls) {
    ASSERT_TRUE(world->LoadSceneFromText("UI", kScene, engine::LoadSceneMode::Single));
    DrawFrame();
    engine::SpriteList list;
    ui.BuildDrawList(render, list);
    // Atlas pictures, then the render texture, then the atlas again for the label: three draws.
    EXPECT_EQ(list.draws.size(), 3u);
}

// Glyphs first shown after the atlas went to the GPU reach it too: the picture is the one a renderer
// that sends the whole atlas at once draws, for a glyph beside the ones sent and for one so tall that
// the atlas grows rows for it.
TEST_F(UiPixels, GlyphsAddedAfterTheAtlasWasSentShowAsIfSentWithIt) {
    constexpr const char* kLabel = R"({"objects": [
      {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "skyHorizon": "#202020", "skyTop": "#202020"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 300]}], "children": [
        {"name": "Label", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [190, 280]},
          {"type": "Text", "text": "1", "fontSize": 48, "alignment": "MiddleCenter", "color": "#FFFFFF"}]}
      ]}
    ]})";
    ASSERT_TRUE(world->LoadSceneFromText("UI", kLabel, engine::LoadSceneMode::Single));
    engine::Text* label = world->Find("Canvas/Label")->GetComponent<engine::Text>();
    ASSERT_NE(label, nullptr);
    DrawFrame();
    struct Change {
        const char* text;
        float size;
    };
    for (Change c : {Change{"18", 48}, Change{"W", 160}}) {
        SCOPED_TRACE(c.text);
        const int rowsBefore = render.atlas().rows(0);
        label->SetText(c.text);
        label->fontSize = c.size;
        DrawFrame();
        const std::vector<uint8_t> sentAsItGrew = pixels;
        int lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            lit += pixels[i] > 200;
        EXPECT_GT(lit, 200) << "the new glyph is drawn";
        if (c.size > 48) {
            EXPECT_GT(render.atlas().rows(0), rowsBefore + 64) << "the atlas grew rows for it";
        }
        // A renderer that has never seen the atlas sends it whole.
        engine::GlRenderer fresh(gl.gl, world->log());
        std::string err;
        ASSERT_TRUE(fresh.Init(err)) << err;
        render.SetBackend(&fresh);
        world->Step(1.0f / 60);
        EXPECT_TRUE(fresh.ReadScreen(width, height) == sentAsItGrew);
        render.SetBackend(renderer.get());
    }
}

// A label that grows (a pop) takes its glyphs from a few fixed sizes instead of one set per pixel size
// it passes; once it holds a size it is drawn at that size exactly, pixel for pixel as a label that was
// always that size.
TEST_F(UiPixels, AGrowingLabelUsesAFewGlyphSizesAndOneThatHoldsIsDrawnExactly) {
    constexpr const char* kLabel = R"({"objects": [
      {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "skyHorizon": "#202020", "skyTop": "#202020"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 300]}], "children": [
        {"name": "Label", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [190, 280]},
          {"type": "Text", "text": "8", "fontSize": 40, "alignment": "MiddleCenter", "color": "#FFFFFF"}]}
      ]}
    ]})";
    constexpr float kFrom = 1, kTo = 3, kHold = 2.13f; // 40 px growing to 120 px, then held at 85 px
    ASSERT_TRUE(world->LoadSceneFromText("UI", kLabel, engine::LoadSceneMode::Single));
    engine::Transform& label = world->Find("Canvas/Label")->transform();
    label.SetLocalScale({kFrom, kFrom, 1});
    DrawFrame();
    const int before = render.atlas().version(0);
    constexpr int kFrames = 80; // every pixel size from 40 to 120 on the way
    for (int f = 1; f <= kFrames; ++f) {
        const float s = kFrom + (kTo - kFrom) * f / kFrames;
        label.SetLocalScale({s, s, 1});
        DrawFrame();
    }
    EXPECT_LE(render.atlas().version(0) - before, 14) << "glyph images added while it grew";
    label.SetLocalScale({kHold, kHold, 1});
    for (int f = 0; f <= engine::GlyphSizer::kSteadyFrames; ++f)
        DrawFrame();
    const std::vector<uint8_t> held = pixels;
    const int heldVersion = render.atlas().version(0);
    ui.fonts().Face(true)->Glyph(render.atlas(), U'8', 85);
    EXPECT_EQ(render.atlas().version(0), heldVersion) << "its glyph at 85 px is the one drawn";
    // The same label shown at that size from its first frame.
    ASSERT_TRUE(world->LoadSceneFromText("UI", kLabel, engine::LoadSceneMode::Single));
    world->Find("Canvas/Label")->transform().SetLocalScale({kHold, kHold, 1});
    DrawFrame();
    EXPECT_TRUE(pixels == held) << "held, it is drawn exactly at its size";
}

} // namespace
