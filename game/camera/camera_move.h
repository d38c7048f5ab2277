#pragma once
// The camera director on the main camera: the stage intro flight and the blend to the player, the
// follow camera with its truck view and shake during play, and the flights of the ending.
#include "engine/core/field_traits.h"
#include "game/camera/camera_path.h"

namespace engine {
class Camera;
}

namespace game {

class CharacterStats;
class Stage;

// A running shake: full width of the random offset, how long it lasts, and its cool-down threshold.
struct CameraShake {
    float power = 0;
    float time = 0;
    float cool = 0;
};

class CameraMove : public engine::Component {
public:
    engine::Ref<CharacterStats> player;
    // Follow pose: this far behind the player along world -z and this high above it.
    float offsetZ = 9;
    float offsetY = 11;
    MarkerList camPos;
    MarkerList camLook;
    float scanTime = 0;
    float toPlayerTime = 0;
    float timer = 0; // clock of the intro flight and of the blend
    bool isTruckSaveLoad = false;
    float truckSaveCamTime = 1;
    float savetimer = 0;
    MarkerList truckSavePath;
    bool isFirstWinnerMoveEnd = false;
    bool isSecondWinnerMoveEnd = false;
    float endTimer = 0;
    float endTime = 1;
    MarkerList endingPathToWinner;
    engine::Ref<engine::GameObject> winner;
    bool isShowingDance = false;
    MarkerList endingPathToPlayer; // its first two markers are placed when the dance starts
    float endTimer2 = 0;
    float endTime2 = 1;
    bool isCameraShake = false;
    CameraShake shakeInfo;
    float shakeTimer = 0;
    float shakeCoolTimer = 0;
    engine::RoutineHandle CoStartCameraMove; // the intro: started once per camera
    engine::Ref<Stage> curStageInfo;

    // Takes the stage's intro markers and times and the player's truck view markers; poses the
    // camera at the start of the intro.
    void Init();
    // The player starts loading its truck: fly along the truck's markers from where the camera is.
    void StartSaveLoadCamMove();
    // The stage is over: fly to the winner's truck view from where the camera is.
    void EndingInit(CharacterStats* stats);
    void ShakeCamera(float power, float time, float cool);
    // One frame of the truck view.
    void SaveLoadCamera();

    void LateUpdate() override;

    // The follow pose for the player's current position.
    engine::Vector3 FollowPosition() const;

    static void Reflect(engine::TypeBuilder<CameraMove>& t);

private:
    engine::Routine StartCameraMove();
    engine::Routine LerpToPlayerPos();
    engine::GameObject* PlayerObject() const;
    void LookAtPlayer();
    void Follow();
    void Shake();
    void Ending();
    // Tells the camera to keep the player in sight: see-through scenery opens round it, and its body
    // shows as a silhouette in its team colour where something hides it.
    void KeepPlayerInSight();
    engine::Ref<engine::Camera> camera_;
};

} // namespace game
