// The fade around a switch from the main screen, in the game's own scenes: a swipe while the main
// screen is still fading in ends in a black screen before the stage loads, never in a switch with the
// fade hidden.
#include "engine/input/touch_input.h"
#include "engine/ui/graphic.h"
#include "game/flow/session_fixture.h"
#include "game/ui/fade_in_out.h"
#include "game/ui/window_manager.h"

namespace {

constexpr float kDt = 1.0f / 60;

bool Loaded(engine::World& w, const char* scene) {
    for (const std::string& s : w.loadedSceneNames())
        if (s == scene) return true;
    return false;
}

using MainScreenFade = gametest::SessionTest;

TEST_F(MainScreenFade, ASwipeDuringTheFadeInSwitchesOnlyOnceTheScreenIsBlack) {
    // Swipes at several points of the half-second fade-in, and one after it, each on a fresh install.
    for (int framesIn : {1, 10, 25, 40}) {
        SCOPED_TRACE(::testing::Message() << "swipe " << framesIn << " frames into the main screen");
        ClearData();
        ASSERT_NO_FATAL_FAILURE(StartSession(Headless()));
        engine::World& world = this->world();
        // The boot scene's logo, then the main screen's first frame.
        for (int f = 0; f < 600 && !(Loaded(world, "Stage0") && game::GameManager::GM()); ++f)
            world.Step(kDt);
        ASSERT_TRUE(Loaded(world, "Stage0"));
        game::WindowManager* wm = game::WindowManager::Instance();
        ASSERT_TRUE(wm && wm->fade && wm->fade->img);
        for (int f = 0; f < framesIn; ++f)
            world.Step(kDt);

        // A right swipe across the screen, finger down to up in three frames.
        auto* touch = world.service<engine::TouchInput>();
        ASSERT_NE(touch, nullptr);
        touch->FingerDown(1, 1, {200, 900}, world.unscaledTime());
        world.Step(kDt);
        touch->FingerMove(1, 1, {500, 900}, world.unscaledTime());
        world.Step(kDt);
        touch->FingerUp(1, 1, {800, 900}, world.unscaledTime());

        // Until the stage loads the fade stays up, darkening from where it was, and it is black by then.
        float lastAlpha = -1;
        bool shownThroughout = true, darkening = true;
        int frames = 0;
        for (; frames < 120 && !Loaded(world, "Stage1"); ++frames) {
            world.Step(kDt);
            if (Loaded(world, "Stage1")) break;
            game::FadeInOut* fade = game::WindowManager::Instance()->fade.get();
            ASSERT_TRUE(fade && fade->img);
            shownThroughout = shownThroughout && fade->gameObject().activeInHierarchy();
            const float a = fade->img->color.a;
            if (frames > 1) darkening = darkening && a >= lastAlpha;
            lastAlpha = a;
        }
        ASSERT_TRUE(Loaded(world, "Stage1")) << "the swipe started no stage";
        EXPECT_TRUE(game::GameManager::isStage);
        EXPECT_TRUE(shownThroughout) << "the fade was hidden before the switch";
        EXPECT_TRUE(darkening);
        EXPECT_FLOAT_EQ(lastAlpha, 1.0f) << "the stage loaded before the screen was black";
    }
}

} // namespace
