/*
 * Takes the game from the saved progress through a stage to its result screen. Start loads the
 * save and then either sets up the stage or opens the main windows; CheckTutorialAndPlay moves on
 * to Play, by way of the tutorial the first time. At End, Update waits for the camera's closing
 * move and then opens the win or defeat window. Changing scenes saves first, because the manager's
 * Start reads the progress back with LoadData, and gameState is the value the characters and
 * spawners check each frame.
 */
#include "game/flow/game_manager.h"

#include "game/ads/google_mobile_ad_test.h"
#include "game/audio/sound_manager.h"
#include "game/camera/camera_move.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/character_stats.h"
#include "game/characters/player_controller.h"
#include "game/flow/save_system.h"
#include "game/flow/stage.h"
#include "game/ui/fade_in_out.h"
#include "game/ui/in_game_window.h"
#include "game/ui/main_windows.h"
#include "game/ui/parking_indicator.h"
#include "game/ui/result_windows.h"
#include "game/ui/stage_reward.h"
#include "game/ui/storage_button_group.h"
#include "game/ui/tutorial.h"
#include "game/ui/window_manager.h"
#include "game/world/truck_script.h"

#include <utility>

namespace game {

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    t.Field("parking_indicator_ui", &GameManager::parking_indicator_ui)
        .Field("player", &GameManager::player)
        .Field("main", &GameManager::main)
        .Field("skin", &GameManager::skin)
        .Field("car", &GameManager::car)
        .Field("sound", &GameManager::sound)
        .Field("inGame", &GameManager::inGame)
        .Field("tutorialDone", &GameManager::tutorialDone)
        .Field("finalStage", &GameManager::finalStage)
        .Range(1, kMaxAuthoredStages)
        .Range(1, kMaxAuthoredStages)
        .Field("lastOpenedStage", &GameManager::lastOpenedStage)
        .Field("tutorial", &GameManager::tutorial)
        .Method("StartScene", &GameManager::StartScene)
        .Method("StartMain", &GameManager::StartMain)
        .Method("ContinueLevel", &GameManager::ContinueLevel);
}

// Use this for Play and End, since it also switches the music. The Start state is assigned to
// gameState directly and leaves the music alone.
void GameManager::SetState(GameState s) {
    gameState = s;
    SoundManager* sm = SoundManager::Instance();
    if (s == GameState::End && sm)
        sm->StopGameBGM();
    else if (s == GameState::Play && sm)
        sm->PlayGameBGM();
}

void GameManager::Awake() {
    instance = this;
    adFlags->log = &world().log();
    GoogleMobileADTest::SetFlags(adFlags);
}

void GameManager::Start() {
    // Must come before StartLevel, which dresses the player and its truck in the skins chosen in
    // the save.
    LoadData();
    gameState = GameState::Start;
    if (isStage)
        StartLevel();
    else if (WindowManager* wm = WindowManager::Instance())
        wm->Init();
}

void GameManager::Update() {
    // The three seconds begin only after the camera's second move to the winner has ended;
    // endSceneAdded keeps the result window from being opened again on later frames.
    if (gameState == GameState::End && mainCam && mainCam->isSecondWinnerMoveEnd) {
        endUITimer += world().deltaTime();
        if (endUITimer > 3.0f && !endSceneAdded) {
            GoEndUi();
            endSceneAdded = true;
        }
    } else if (gameState == GameState::Start && !startSceneCoroutine.set()) {
        startSceneCoroutine = StartCoroutine(CoStartScene());
    }
}

namespace {
// True once the fade of the scene's window manager has finished (or when there is none to wait for).
bool FadeDone() {
    // Looks the window manager up on every call, so a wait also ends if the manager or its fade
    // goes away meanwhile.
    WindowManager* wm = WindowManager::Instance();
    return !wm || !wm->fade || wm->fade->fadeEnd;
}
} // namespace

engine::Routine GameManager::CoStartScene() {
    WindowManager* wm = WindowManager::Instance();
    if (!wm || !wm->fade) co_return;
    wm->fade->FadeIn();
    co_await engine::Until([] { return FadeDone(); });
}

void GameManager::StartMain() {
    isStage = false;
    // The Single load replaces the scenes that are open, so it has to precede the Additive one,
    // which adds to it.
    world().LoadScene("Game", engine::LoadSceneMode::Single);
    world().LoadScene("Stage0", engine::LoadSceneMode::Additive);
}

void GameManager::StartScene() {
    isStage = true;
    SaveSystem::SaveInfo(world(), lastOpenedStage, main.get(), skin.get(), car.get(), sound.get(),
                         randStageInfo);
    // A second press while the scene is closing starts no second fade and load.
    if (!closeSceneCoroutine.set()) closeSceneCoroutine = StartCoroutine(CoCloseAndStartScene());
}

engine::Routine GameManager::CoCloseAndStartScene() {
    WindowManager* wm = WindowManager::Instance();
    if (wm && wm->fade) {
        wm->fade->FadeOut();
        co_await engine::Until([] { return FadeDone(); });
    }
    world().LoadScene("Game", engine::LoadSceneMode::Single);
    // Past the authored stages lastOpenedStage is only a running number; the scene to load is then
    // the drawn randStageIndex.
    int number = IsRandStage() ? randStageInfo.randStageIndex : lastOpenedStage;
    world().LoadScene(StageSceneName(number), engine::LoadSceneMode::Additive);
}

void GameManager::ContinueLevel() {
    StartScene();
}

void GameManager::CheckTutorialAndPlay() {
    if (tutorialDone)
        SetState(GameState::Play);
    else
        StartCoroutine(DoTutorial());
}

engine::Routine GameManager::DoTutorial() {
    if (tutorial) {
        tutorial->Open1();
        // The wait also ends if the tutorial object disappears, so play cannot hang on it.
        co_await engine::Until([this] { return !tutorial || tutorial->isDone; });
    }
    tutorialDone = true;
    // Saved at once: a lost first stage goes back to the main screen without a save on the way.
    SaveData();
    SetState(GameState::Play);
}

// Pairs every character with a truck and dresses them before the camera and the in-game window are
// set up. A missing stage or too few trucks is logged and ends the setup early, with the state
// left at Start.
void GameManager::StartLevel() {
    engine::GameObject* stageObject = world().FindWithTag("Stage");
    Stage* stage = stageObject ? stageObject->GetComponent<Stage>() : nullptr;
    if (!stage) {
        world().log().Error("No object tagged \"Stage\" with a Stage component: the stage cannot start");
        return;
    }
    curStageInfo = stage;
    stage->Init();

    auto& trucks = stage->trucks;
    const int n = static_cast<int>(trucks.size());
    // Shuffles the trucks in place, so that the fixed indices used below give each character a
    // random parking place.
    for (int i = 0; i < n; ++i) {
        int j = world().random().Range(0, n);
        std::swap(trucks[static_cast<size_t>(i)], trucks[static_cast<size_t>(j)]);
    }
    // Truck 0 goes to the player and truck i + 1 to rival i, so three rivals need four trucks.
    // This check keeps those indices inside the list.
    if (n < static_cast<int>(stage->Ais.size()) + 1) {
        world().log().Error(
            engine::Cat("Stage has ", n, " trucks for ", stage->Ais.size(), " rivals and the player"));
        return;
    }

    CharacterStats* playerStats = player ? player->GetComponent<CharacterStats>() : nullptr;
    // Set before the player's Init, which places the player at this truck's docking spot.
    if (playerStats) playerStats->truck = trucks[0];
    if (trucks[0]) trucks[0]->SkinInit(car ? car->currentSkin() : nullptr);
    if (player)
        if (auto* pc = player->GetComponent<PlayerController>())
            pc->Init(skin ? skin->currentSkin() : nullptr);

    for (size_t i = 0; i < stage->Ais.size(); ++i) {
        CharacterStats* ai = stage->Ais[i].get();
        if (!ai) continue;
        ai->truck = trucks[i + 1];
        if (trucks[i + 1]) trucks[i + 1]->SkinInit(nullptr);
        if (auto* b = ai->GetComponent<AiBehaviour>()) b->Init();
    }
    world().log().Info("씬 준비 완료.");
    if (player) player->SetActive(true);

    mainCam = world().FindObjectOfType<CameraMove>();
    if (mainCam) mainCam->Init();
    gameState = GameState::Start;

    if (WindowManager* wm = WindowManager::Instance()) {
        if (auto* w = dynamic_cast<InGameWindow*>(wm->Open(Windows::InGame))) {
            // Stops at the shortest of three limits: three indicators, the window's own list and
            // the number of rivals.
            for (size_t i = 0; i < 3 && i < w->indicators.size() && i < stage->Ais.size(); ++i)
                if (w->indicators[i] && stage->Ais[i])
                    w->indicators[i]->Init(stage->Ais[i]->GetComponent<AiBehaviour>());
        }
    }
    if (parking_indicator_ui) parking_indicator_ui->Init();
}

void GameManager::EndingScene(CharacterStats* w) {
    winner = w;
    if (mainCam) mainCam->EndingInit(w);
}

void GameManager::LetsDance() {
    if (!winner) return;
    winner->EndAnimation(true);
    if (winner->stats && winner->stats->type == UnitType::Player)
        if (SoundManager* sm = SoundManager::Instance()) sm->PlayWinBgm();
}

// Poses everyone but the winner as defeated and throws off their boxes. The player is handled
// apart from the rivals because it is not in the stage's Ais list and its loss also has music.
void GameManager::LetsDeafeated() {
    CharacterStats* p = player ? player->GetComponent<CharacterStats>() : nullptr;
    if (p && winner.get() != p) {
        p->EndAnimation(false);
        p->BoxUnFreeze();
        if (SoundManager* sm = SoundManager::Instance()) sm->PlayLoseBgm();
    }
    if (!curStageInfo) return;
    for (auto& ai : curStageInfo->Ais) {
        if (!ai || ai.get() == winner.get()) continue;
        ai->EndAnimation(false);
        ai->BoxUnFreeze();
    }
}

// Any winner other than the player leads to the defeat window. For a win the reward worked out in
// IsEnd is put into the window before it opens.
void GameManager::GoEndUi() {
    WindowManager* wm = WindowManager::Instance();
    if (!wm) return;
    CharacterStats* p = player ? player->GetComponent<CharacterStats>() : nullptr;
    if (winner.get() != p) {
        wm->Open(Windows::Defeated);
        return;
    }
    if (auto* win = dynamic_cast<Win1Window*>(wm->GetWindow(Windows::Win)))
        win->finalScore = additionalReward;
    wm->Open(Windows::Win);
}

void GameManager::AfterClear() {
    // The last stage number is played again rather than wrapping round to a number no scene has.
    if (lastOpenedStage < kLastStageNumber) lastOpenedStage += 1;
    // With finalStage at 10, winning stage 10 makes lastOpenedStage 11 and draws a random stage.
    // The draw comes before the save, so the stored progress already names the stage to play next.
    if (lastOpenedStage > finalStage) CreateRandomStageInfo();
    SaveSystem::SaveInfo(world(), lastOpenedStage, main.get(), skin.get(), car.get(), sound.get(),
                         randStageInfo);
}

void GameManager::SaveData() {
    SaveSystem::SaveInfo(world(), lastOpenedStage, main.get(), skin.get(), car.get(), sound.get(),
                         randStageInfo);
}

void GameManager::LoadData() {
    std::optional<game::SaveData> d = SaveSystem::LoadInfo(world());
    if (d) {
        // Runs before any field is copied out, so the manager and its windows take over the
        // repaired numbers.
        RepairLoadedProgress(world(), *d, finalStage);
        lastOpenedStage = d->openStage;
        if (main) main->Init(d->isNewSkin, d->isNewCarSkin);
        if (skin) skin->Init(d->skinOpenMask, d->skinGetMask, d->curSkinIndex);
        if (car) car->Init(d->carSkinOpenMask, d->carSkinGetMask, d->curCarSkinIndex);
        if (sound) {
            sound->SetMute(d->isMute);
            sound->SetVibrate(d->nonVibrate);
        }
        diamond = d->diamond;
        randStageInfo = {d->randStageIndex, d->randAiIndexs};
        tutorialDone = d->tutorialDone;
        CatchUpStageRewards(world(), lastOpenedStage);
        return;
    }
    // No save could be loaded: begin at stage 1 with no diamonds, no opened skins, no random stage
    // and the tutorial still to come.
    lastOpenedStage = 1;
    if (main) main->Init(false, false);
    if (skin) skin->Init(0, 0, -1);
    if (car) car->Init(0, 0, -1);
    if (sound) {
        sound->SetMute(false);
        sound->SetVibrate(false);
    }
    randStageInfo = {0, std::nullopt};
    diamond = 0;
    tutorialDone = false;
}

void GameManager::CreateRandomStageInfo() {
    // The upper bound is exclusive, so a finalStage of 10 draws from 1 to 10.
    randStageInfo.randStageIndex = world().random().Range(1, finalStage + 1);
    // The rival indices come from the stage loaded at this moment; without one the previous
    // indices stay.
    if (Stage* s = Stage::Instance()) randStageInfo.randAiIndex = s->RandAiIndexArr();
}

} // namespace game
