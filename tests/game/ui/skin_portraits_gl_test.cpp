// The skins' pictures on a real GPU: drawn while a screen that shows them is up, let go while none is,
// and drawn again, the same picture, when one comes back.
#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/ui/ui_types.h"
#include "game/register.h"
#include "game/ui/prefab_image.h"
#include "tests/engine/render/gl_fixture.h"

namespace {

class Portraits : public testgl::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        engine::RegisterUiTypes(registry);
        engine::RegisterAnimTypes(registry);
        game::RegisterGameTypes(registry);
        world->SetContentDir(HT_CONTENT_DIR);
    }
    std::vector<uint8_t> Picture() {
        int w = 0, h = 0;
        return renderer->ReadRenderTexture(render.RenderTextureId("skin_test"), w, h);
    }
};

// A character skin (animated: its idle pose moves on while it is on) in front of its camera, and a screen.
constexpr const char* kScene = R"({"objects": [
  {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Screen"},
  {"name": "SkinPortraits", "position": [0, -1000, 0],
   "components": [{"type": "SkinPortraits", "cameras": [{"ref": "SkinPortraits/Cam", "component": "Camera"}],
                   "models": [{"ref": "SkinPortraits/Model"}], "shownWith": [{"ref": "Screen"}]}],
   "children": [
    {"template": "skins/skin_boy", "name": "Model"},
    {"name": "Cam", "position": [2.145, 1.702, 4.599], "rotation": [8.43, -155.0, 0],
     "components": [{"type": "Camera", "targetTexture": "skin_test", "targetWidth": 64, "targetHeight": 64,
                     "transparentBackground": true, "renderOnDemand": true, "fieldOfView": 24,
                     "nearClipPlane": 0.5, "farClipPlane": 25}]}]}
]})";

TEST_F(Portraits, AreLetGoWhileNoScreenShowsThemAndDrawnAgainTheSame) {
    ASSERT_TRUE(world->LoadSceneFromText("S", kScene, engine::LoadSceneMode::Single));
    auto* portraits = world->Find("SkinPortraits")->GetComponent<game::SkinPortraits>();
    engine::GameObject* model = world->Find("SkinPortraits/Model");
    engine::GameObject* screen = world->Find("Screen");
    for (int i = 0; i < 4; ++i)
        DrawFrame();
    ASSERT_TRUE(portraits->done());
    const std::vector<uint8_t> first = Picture();
    ASSERT_FALSE(first.empty());
    int inked = 0;
    for (size_t i = 3; i < first.size(); i += 4)
        inked += first[i] > 0;
    EXPECT_GT(inked, 400) << "the skin is in its picture";
    EXPECT_FALSE(model->activeSelf()) << "the copy is off once drawn";

    screen->SetActive(false);
    DrawFrame();
    EXPECT_TRUE(portraits->released());
    EXPECT_TRUE(Picture().empty()) << "let go";
    for (int i = 0; i < 20; ++i)
        DrawFrame();
    EXPECT_TRUE(Picture().empty()) << "and not drawn while no screen shows it";

    // Whatever moved the copy meanwhile (here its idle clip, half a second on) does not show.
    engine::Animator* animator = model->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    animator->Advance(0.5f);
    screen->SetActive(true);
    for (int i = 0; i < 5; ++i)
        DrawFrame();
    EXPECT_FALSE(portraits->released());
    EXPECT_TRUE(portraits->done());
    EXPECT_FALSE(model->activeSelf());
    EXPECT_TRUE(Picture() == first) << "drawn again in the pose of the first picture";
}

} // namespace
