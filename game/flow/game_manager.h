#pragma once
// The spine of the game: the game state, the counters that travel through the save file, the scene
// switches with their fades, the start of a stage, the encounter rules and the ending.
#include "engine/core/field_traits.h"
#include "game/ads/ad_flags.h"
#include "game/flow/game_limits.h"
#include "game/flow/game_state.h"
#include "game/flow/random_stage_info.h"

#include <algorithm>

namespace game {

class CameraMove;
class CharacterStats;
class InGameWindow;
struct ItemInfo;
class MainWindows;
class Money;
class ParkingIndicator;
class SoundManager;
class Stage;
class StorageButtonGroup;
class Tutorial;

class GameManager : public engine::Component {
public:
    engine::Ref<ParkingIndicator> parking_indicator_ui;
    static inline engine::Ref<GameManager> instance;
    engine::Ref<engine::GameObject> player;
    engine::Ref<CameraMove> mainCam;
    engine::Ref<Stage> curStageInfo;
    engine::Ref<CharacterStats> winner;
    // True when the next load of "Game" starts a stage; survives scene loads.
    static inline bool isStage = false;
    engine::Ref<MainWindows> main;
    engine::Ref<StorageButtonGroup> skin;
    engine::Ref<StorageButtonGroup> car;
    engine::Ref<SoundManager> sound;
    engine::Ref<InGameWindow> inGame;
    bool tutorialDone = false;
    // The advertisement flags (set by the ad service, possibly from the platform's thread; cleared by
    // the screens that wait on them).
    std::shared_ptr<AdFlags> adFlags = std::make_shared<AdFlags>();
    std::atomic<bool>& isInterstitialAdEnd = adFlags->isInterstitialAdEnd;
    std::atomic<bool>& isRewardAdEnd = adFlags->isRewardAdEnd;
    std::atomic<bool>& isRewardAdRewarded = adFlags->isRewardAdRewarded;
    int finalStage = 17;
    int lastOpenedStage = 0;
    RandomStageInfo randStageInfo;
    engine::Ref<Tutorial> tutorial;
    int additionalReward = 0;

    static GameManager* GM() { return instance.get(); }
    GameState State() const { return gameState; }
    void SetState(GameState s);
    int Diamond() const { return diamond; }
    void SetDiamond(int d) { diamond = std::clamp(d, 0, kMaxDiamonds); }

    void Awake() override;
    void Start() override;
    void Update() override;

    void StartMain();
    void StartScene();
    void ContinueLevel();
    void CheckTutorialAndPlay();
    void EndingScene(CharacterStats* winner);
    void LetsDance();
    void LetsDeafeated();
    void AfterClear();
    void SaveData();
    void LoadData();

    // Encounter rules.
    void MoneyCollision(CharacterStats& unit, const Money& money);
    bool ItemCollsion(CharacterStats& unit, const ItemInfo& item);
    bool IsEnd(CharacterStats& unit);
    void DecideTrayCollision(engine::GameObject& a, engine::GameObject& b);

    // Random stages.
    bool IsRandStage() const { return finalStage < lastOpenedStage; }
    void CreateRandomStageInfo();

    // Scene names.
    static std::string StageSceneName(int number) { return "Stage" + std::to_string(number); }

    static void Reflect(engine::TypeBuilder<GameManager>& t);

    // What the view ray of the see-through scenery hit, cast once a frame however many pieces ask.
    struct ViewRayCache {
        long long frame = -1;
        engine::Ref<engine::GameObject> hit;
    };
    ViewRayCache viewRay;

private:
    engine::Routine CoStartScene();
    engine::Routine CoCloseAndStartScene();
    engine::Routine DoTutorial();
    void StartLevel();
    void GoEndUi();

    GameState gameState = GameState::Idle;
    int diamond = 0;
    float endUITimer = 0;
    bool endSceneAdded = false;
    engine::RoutineHandle closeSceneCoroutine;
    engine::RoutineHandle startSceneCoroutine;
};

} // namespace game
