// Start-up with the game's own boot scene: the pool, the advertisements, the logo fade, then the main screen.
#include "engine/ui/graphic.h"
#include "game/flow/game_fixture.h"
#include "game/flow/start_game.h"

using namespace gametest;

class Boot : public GameTest {
protected:
    Boot() { world.SetContentDir(HT_CONTENT_DIR); }
};

TEST_F(Boot, FillsThePoolFadesTheLogoAndOpensTheMainScreen) {
    ASSERT_TRUE(world.LoadSceneNow("Boot")) << Errors();
    auto* logo = world.Find("Canvas/Logo")->GetComponent<Image>();
    // The game's own logo, not a plain square: a drawn emblem with the game's name on it.
    ASSERT_NE(logo->sprite, nullptr);
    EXPECT_GT(logo->sprite->ResolvedShapes().size(), 5u);
    Text* name = world.Find("Canvas/Logo/Name")->GetComponent<Text>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, "HAUL TOWN");
    std::vector<float> alpha, nameAlpha;
    int loadedAt = -1;
    for (int f = 1; f <= 200 && loadedAt < 0; ++f) {
        world.Step(1.0f / 60);
        if (world.GetSceneByName("Game")) {
            loadedAt = f;
        } else {
            alpha.push_back(logo->color.a);
            nameAlpha.push_back(name->color.a);
        }
    }
    EXPECT_EQ(nameAlpha, alpha); // the name fades in and out with the emblem
    // 0.3 s in, 0.8 s shown, 0.3 s out: 18 + 48 + 18 frames, then the load at the end of the next one.
    ASSERT_GT(loadedAt, 0) << Errors();
    EXPECT_NEAR(loadedAt, 18 + 48 + 18 + 1, 2);
    EXPECT_NEAR(*std::max_element(alpha.begin(), alpha.end()), 1.0f, 1e-5f);
    EXPECT_NEAR(alpha.back(), 0.0f, 1e-5f);
    EXPECT_EQ(world.loadedSceneNames(), (std::vector<std::string>{"Game", "Stage0"}));

    GameObject* pool = world.Find("(singleton) GameObjectPool");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->scene()->name, "DontDestroyOnLoad");
    EXPECT_EQ(pool->transform().childCount(), 22 * 40);
    int active = 0;
    for (Transform* c : pool->transform().children())
        active += c->gameObject().activeSelf();
    EXPECT_EQ(active, 0);
    bool created = false;
    for (auto& l : lines)
        created |=
            l.second.rfind("[Singleton] An instance of GameObjectPool is needed in the scene, so '", 0) == 0;
    EXPECT_TRUE(created);

    world.Step(1.0f / 60);
    ASSERT_NE(GameManager::GM(), nullptr);
    EXPECT_EQ(GameManager::GM()->State(), GameState::Start);
    EXPECT_EQ(WindowManager::Instance()->currentWindow(), Windows::Main);
}
