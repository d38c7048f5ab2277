/*
 * Runs the boot sequence: Start sets up the object pool and the ads when their services exist,
 * then hands over to a coroutine that spreads the logo's fade over many frames. The coroutine
 * shows the logo for about 1.4 seconds (0.3 in, 0.8 held, 0.3 out) and ends by loading the game's
 * scenes.
 */
#include "game/flow/start_game.h"

#include "engine/ads/ad_sdk.h"
#include "engine/ui/graphic.h"
#include "game/ads/google_mobile_ad_test.h"

#include <utility>
#include <vector>

namespace game {

void StartGame::Reflect(engine::TypeBuilder<StartGame>& t) {
    PoolTemplates::ReflectInto(t);
    t.Field("logo", &StartGame::logo);
}

void StartGame::Start() {
    if (GameObjectPool* pool = GameObjectPool::Instance(world())) pool->Init(*this);
    if (engine::AdSdk* sdk = world().service<engine::AdSdk>()) {
        GoogleMobileADTest::Init(*sdk);
        // The ad service lives for the whole run: its retries count the run's clock from here on.
        engine::World* w = &world();
        // Captures the world, not this component, because the system goes on running after the
        // boot scene is replaced.
        w->AddSystem(engine::Phase::FrameStart, [w] { GoogleMobileADTest::Update(w->unscaledDeltaTime()); });
    } else
        world().log().Warning("No advertising platform: every advertisement ends at once without a reward");
    StartCoroutine(CoFadeInOut());
}

engine::Routine StartGame::CoFadeInOut() {
    // What is drawn on the logo (its name) fades with it, each part from its own authored alpha.
    std::vector<std::pair<engine::Ref<engine::Graphic>, float>> parts;
    if (logo)
        for (engine::Graphic* g : logo->gameObject().GetComponentsInChildren<engine::Graphic>(true))
            if (g != logo.get()) parts.emplace_back(g, g->color.a);
    auto setAlpha = [this, &parts](float a) {
        if (!logo) return;
        engine::Color c = logo->color;
        c.a = a;
        logo->color = c;
        // A part authored at alpha 0.5 is drawn at 0.25 when the logo is at 0.5.
        for (auto& [g, authored] : parts)
            if (g) g->color.a = authored * a;
    };
    float timer = 0;
    while (timer < 0.3f) {
        timer += world().deltaTime();
        setAlpha(engine::Lerp(0, 1, timer / 0.3f));
        co_await engine::NextFrame();
    }
    // The first loop leaves the timer at 0.3 or more, so without this reset the fade-out would be
    // skipped.
    timer = 0;
    co_await engine::Seconds(0.8f);
    while (timer < 0.3f) {
        timer += world().deltaTime();
        setAlpha(engine::Lerp(1, 0, timer / 0.3f));
        co_await engine::NextFrame();
    }
    // Single replaces the loaded scenes, so it has to come before the additive stage.
    world().LoadScene("Game", engine::LoadSceneMode::Single);
    world().LoadScene("Stage0", engine::LoadSceneMode::Additive);
}

} // namespace game
