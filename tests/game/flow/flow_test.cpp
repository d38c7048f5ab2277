#include "engine/physics/collider.h"
#include "game/camera/camera_move.h"
#include "game/characters/character_stats.h"
#include "game/characters/player_controller.h"
#include "game/flow/game_fixture.h"
#include "game/flow/save_codec.h"
#include "game/flow/save_system.h"
#include "game/ui/fade_in_out.h"
#include "game/ui/in_game_window.h"
#include "game/ui/parking_indicator.h"
#include "game/ui/result_windows.h"
#include "game/ui/storage_button_group.h"
#include "game/ui/tutorial.h"
#include "game/world/truck_script.h"

#include <fstream>

using namespace gametest;

namespace {
constexpr float kDt = 1.0f / 60;

// Frames for a timer that adds kDt each frame (as the game does, in float) to exceed or reach limit.
int FramesToPass(float limit, bool strict) {
    float t = 0;
    int n = 0;
    while (strict ? !(t > limit) : t < limit) {
        t += kDt;
        n++;
    }
    return n;
}
} // namespace

class Flow : public GameTest {
protected:
    void LoadMainScreen() {
        ASSERT_TRUE(world.LoadSceneNow("Game")) << Errors();
        ASSERT_TRUE(world.LoadSceneNow("Stage0", LoadSceneMode::Additive)) << Errors();
    }
    GameManager* gm() const { return GameManager::GM(); }
    GameObject* Window(const char* name) { return world.Find(std::string("Canvas/") + name); }
    bool Shown(const char* name) {
        Transform* t = world.Find("Canvas") ? world.Find("Canvas")->transform().Find(name) : nullptr;
        return t && t->gameObject().activeSelf();
    }
    // Steps until the stage scene is loaded; returns the frames it took.
    int StepUntilLoaded(const std::string& scene, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            world.Step(kDt);
            if (world.GetSceneByName(scene)) return i;
        }
        return -1;
    }
};

TEST_F(Flow, AFreshInstallShowsTheMainScreenWithDefaults) {
    LoadMainScreen();
    world.Step(kDt);
    ASSERT_NE(gm(), nullptr);
    EXPECT_TRUE(Logged("Save file not found in " + dataDir.string() + "/playInfo.fun"));
    EXPECT_EQ(gm()->lastOpenedStage, 1);
    EXPECT_EQ(gm()->Diamond(), 0);
    EXPECT_FALSE(gm()->tutorialDone);
    EXPECT_TRUE(Logged("소리On"));
    EXPECT_TRUE(Logged("진동On"));
    EXPECT_EQ(gm()->State(), GameState::Start);
    EXPECT_TRUE(Shown("Main"));
    EXPECT_EQ(WindowManager::Instance()->currentWindow(), Windows::Main);
    EXPECT_FALSE(Shown("InGame"));
    // The fade-in runs on the main screen too and hides itself when done.
    EXPECT_TRUE(Shown("Fade"));
    for (int i = 0; i < 40; ++i)
        world.Step(kDt);
    EXPECT_FALSE(Shown("Fade"));
    EXPECT_EQ(gm()->State(), GameState::Start); // the main screen never plays
}

TEST_F(Flow, MainScreenToStageToEndToTheResultScreen) {
    LoadMainScreen();
    Frames(40); // the main screen has faded in
    gm()->SetDiamond(40);
    size_t routines = world.routines().count();
    gm()->StartScene();
    EXPECT_EQ(world.routines().count(), routines + 2); // the switch and its fade-out
    gm()->SetDiamond(41);
    gm()->StartScene(); // a second call saves again but starts no second switch
    EXPECT_EQ(world.routines().count(), routines + 2);
    EXPECT_EQ(SaveSystem::LoadInfo(world)->diamond, 41);
    EXPECT_TRUE(GameManager::isStage);
    // The fade-out takes 0.5 s; "Game" and the stage are loaded at the end of that frame.
    int frames = StepUntilLoaded("Stage1");
    ASSERT_GT(frames, 0) << Errors();
    EXPECT_EQ(frames, FramesToPass(0.5f, false) + 1);
    EXPECT_EQ(world.loadedSceneNames(), (std::vector<std::string>{"Game", "Stage1"}));

    // The new manager read the save written by StartScene.
    world.Step(kDt);
    GameManager* m = gm();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Diamond(), 41);
    EXPECT_TRUE(Logged("씬 준비 완료."));
    EXPECT_EQ(m->State(), GameState::Start);
    EXPECT_TRUE(Shown("InGame"));
    EXPECT_TRUE(world.Find("Player")); // activated by the stage start
    Stage* stage = m->curStageInfo.get();
    ASSERT_NE(stage, nullptr);
    auto* playerStats = world.Find("Player")->GetComponent<CharacterStats>();
    EXPECT_EQ(playerStats->truck.get(), stage->trucks[0].get());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stage->Ais[i]->truck.get(), stage->trucks[i + 1].get());
    auto* inGame = world.Find("Canvas/InGame")->GetComponent<InGameWindow>();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(inGame->indicators[i]->myObject);
    EXPECT_EQ(world.Find("Canvas/InGame/Parking")->GetComponent<ParkingIndicator>()->playerTruck.get(),
              &stage->trucks[0]->gameObject());
    auto* cam = world.FindObjectOfType<CameraMove>();
    EXPECT_EQ(cam->curStageInfo.get(), stage); // the camera took the stage's intro

    // The intro ends: the first stage shows the tutorial before play.
    m->CheckTutorialAndPlay();
    EXPECT_TRUE(Shown("Tutorial"));
    world.Step(kDt);
    EXPECT_EQ(m->State(), GameState::Start);
    auto* tutorial = world.Find("Canvas/Tutorial")->GetComponent<Tutorial>();
    tutorial->Open2();
    tutorial->CloseTutorial();
    world.Step(kDt);
    EXPECT_EQ(m->State(), GameState::Play);
    EXPECT_TRUE(m->tutorialDone);

    // The player's truck reaches the goal.
    stage->trucks[0]->currentScore = stage->goalScore + 7;
    EXPECT_TRUE(m->IsEnd(*playerStats));
    EXPECT_EQ(m->State(), GameState::End);
    EXPECT_EQ(m->additionalReward, 107);
    m->LetsDance();
    m->LetsDeafeated();
    // The losers throw their stacks off: their trays stop colliding; the winner keeps its own.
    auto trayOn = [](CharacterStats* s) { return s->GetComponentInChildren<engine::Collider>()->enabled(); };
    for (auto& ai : stage->Ais)
        EXPECT_FALSE(trayOn(ai.get()));
    EXPECT_TRUE(trayOn(playerStats));

    // The result screen opens on the first frame the timer passes 3 s after the second flight.
    for (int i = 0; i < 100; ++i)
        world.Step(kDt);
    EXPECT_FALSE(Shown("Win")); // the timer waits for the camera
    cam->isSecondWinnerMoveEnd = true;
    int opened = -1;
    for (int i = 1; i <= 400; ++i) {
        world.Step(kDt);
        if (opened < 0 && Shown("Win")) opened = i;
    }
    EXPECT_EQ(opened, FramesToPass(3.0f, true));
    EXPECT_EQ(world.Find("Canvas/Win")->GetComponent<Win1Window>()->finalScore, 107);
}

TEST_F(Flow, AfterClearAdvancesAndDrawsARandomStagePastTheLast) {
    LoadMainScreen();
    world.Step(kDt);
    GameObject* so = world.CreateGameObject("Stage17");
    auto* stage = so->AddComponent<Stage>();
    stage->randomPrefAIs = {world.GetTemplate("RivalA"), world.GetTemplate("RivalB")};
    gm()->lastOpenedStage = 17;
    gm()->AfterClear();
    EXPECT_EQ(gm()->lastOpenedStage, 18);
    int drawn = gm()->randStageInfo.randStageIndex;
    EXPECT_TRUE(drawn >= 1 && drawn <= 17);
    ASSERT_TRUE(gm()->randStageInfo.randAiIndex);

    auto saved = SaveSystem::LoadInfo(world);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->openStage, 18);
    EXPECT_EQ(saved->randStageIndex, drawn);
    EXPECT_EQ(saved->randAiIndexs, gm()->randStageInfo.randAiIndex);

    // The next stage loads the drawn scene, not a scene for stage 18; in tests only Stage1..3 exist.
    gm()->randStageInfo.randStageIndex = 2;
    gm()->StartScene();
    ASSERT_GT(StepUntilLoaded("Stage2"), 0) << Errors();
    world.Step(kDt);
    EXPECT_EQ(GameManager::GM()->curStageInfo->goalScore, 30); // the random stage's goal
    EXPECT_EQ(GameManager::GM()->curStageInfo->Ais[0]->gameObject().name.rfind("(random)0_", 0), 0u);
}

TEST_F(Flow, TheTruckShuffleDrawsOverTheWholeArray) {
    // Replay the manager's draws with a second source on the same seed.
    SaveSystem::Save(world, [] {
        game::SaveData d;
        d.tutorialDone = true;
        return d;
    }());
    GameManager::isStage = true;
    Random replay(7);
    ASSERT_TRUE(world.LoadSceneNow("Game"));
    ASSERT_TRUE(world.LoadSceneNow("Stage1", LoadSceneMode::Additive));
    std::vector<std::string> names = {"T0", "T1", "T2", "T3"};
    for (int i = 0; i < 4; ++i)
        std::swap(names[static_cast<size_t>(i)], names[static_cast<size_t>(replay.Range(0, 4))]);
    world.Step(kDt);
    Stage* stage = gm()->curStageInfo.get();
    ASSERT_NE(stage, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stage->trucks[static_cast<size_t>(i)]->gameObject().name, names[static_cast<size_t>(i)]);
}

TEST_F(Flow, LosingAndContinuingReplaysTheSameStage) {
    GameManager::isStage = true;
    SaveSystem::Save(world, [] {
        game::SaveData d;
        d.openStage = 3;
        d.tutorialDone = true;
        return d;
    }());
    ASSERT_TRUE(world.LoadSceneNow("Game"));
    ASSERT_TRUE(world.LoadSceneNow("Stage3", LoadSceneMode::Additive));
    world.Step(kDt);
    gm()->ContinueLevel();
    ASSERT_GT(StepUntilLoaded("Stage3"), 0);
    world.Step(kDt);
    EXPECT_EQ(gm()->lastOpenedStage, 3);
    gm()->StartMain();
    world.Step(kDt);
    EXPECT_EQ(world.loadedSceneNames(), (std::vector<std::string>{"Game", "Stage0"}));
    EXPECT_FALSE(GameManager::isStage);
}

TEST_F(Flow, ADamagedSaveIsMovedAsideAndTheGameStartsFresh) {
    {
        std::ofstream f(dataDir / "playInfo.fun", std::ios::binary);
        f << "not a save file at all";
    }
    LoadMainScreen();
    world.Step(kDt);
    EXPECT_EQ(gm()->lastOpenedStage, 1);
    EXPECT_TRUE(std::filesystem::exists(dataDir / "playInfo.fun.damaged"));
    EXPECT_NE(Errors().find("playInfo.fun"), std::string::npos);
    gm()->SaveData();
    EXPECT_TRUE(SaveSystem::LoadInfo(world)); // the next save is a good file again
    EXPECT_TRUE(std::filesystem::exists(dataDir / "playInfo.fun.damaged"));
}
