// The tutorial is shown once: finishing it is saved at once, so a first stage that is lost and left for
// the main screen (which saves nothing on the way) does not bring the tutorial back.
#include "game/flow/game_fixture.h"
#include "game/flow/save_system.h"
#include "game/ui/tutorial.h"

using namespace gametest;

namespace {
constexpr float kDt = 1.0f / 60;
} // namespace

TEST_F(GameTest, AFinishedTutorialStaysDoneAfterALostFirstStageLeftForTheMainScreen) {
    GameManager::isStage = true; // a fresh install's first stage: no save file yet
    ASSERT_TRUE(world.LoadSceneNow("Game")) << Errors();
    ASSERT_TRUE(world.LoadSceneNow("Stage1", LoadSceneMode::Additive)) << Errors();
    world.Step(kDt);
    GameManager* m = GameManager::GM();
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->tutorialDone);

    // The intro flight ends and the tutorial runs until the player closes its second page.
    m->CheckTutorialAndPlay();
    auto* tutorial = world.Find("Canvas/Tutorial")->GetComponent<Tutorial>();
    ASSERT_TRUE(tutorial->gameObject().activeSelf());
    tutorial->Open2();
    tutorial->CloseTutorial();
    world.Step(kDt);
    ASSERT_EQ(m->State(), GameState::Play);
    std::optional<SaveData> saved = SaveSystem::LoadInfo(world);
    ASSERT_TRUE(saved) << "nothing was saved when the tutorial ended";
    EXPECT_TRUE(saved->tutorialDone);

    // The stage is lost; the defeat screen leads to the main screen and from there to the stage again.
    m->StartMain();
    world.Step(kDt);
    world.Step(kDt);
    ASSERT_EQ(world.loadedSceneNames(), (std::vector<std::string>{"Game", "Stage0"}));
    ASSERT_NE(GameManager::GM(), nullptr);
    EXPECT_TRUE(GameManager::GM()->tutorialDone);
    GameManager::GM()->StartScene();
    for (int i = 0; i < 120 && !world.GetSceneByName("Stage1"); ++i)
        world.Step(kDt);
    world.Step(kDt);
    ASSERT_NE(GameManager::GM(), nullptr);
    GameManager::GM()->CheckTutorialAndPlay();
    ASSERT_TRUE(GameManager::GM()->tutorial);
    EXPECT_FALSE(GameManager::GM()->tutorial->gameObject().activeSelf()) << "the tutorial came back";
    EXPECT_EQ(GameManager::GM()->State(), GameState::Play);
}
