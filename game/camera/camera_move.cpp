/*
 * Poses the camera once per LateUpdate according to the game state: coroutines fly the intro
 * during Start, Play picks truck view, shake or follow in that order, and End runs two flights one
 * after the other. Init comes first, because the intro does not start without curStageInfo. The
 * blend that closes the intro is what asks the game manager to begin play. Flights that start from
 * wherever the camera happens to be first move their path's first marker there, so the view does
 * not jump.
 */
#include "game/camera/camera_move.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/world/truck_script.h"

#include <algorithm>

namespace game {

using engine::Quaternion;
using engine::Vector3;

void CameraMove::Reflect(engine::TypeBuilder<CameraMove>& t) {
    t.Field("player", &CameraMove::player)
        .Field("offsetZ", &CameraMove::offsetZ)
        .Field("offsetY", &CameraMove::offsetY)
        .Field("camPos", &CameraMove::camPos)
        .Field("camLook", &CameraMove::camLook)
        .Field("scanTime", &CameraMove::scanTime)
        .Field("toPlayerTime", &CameraMove::toPlayerTime)
        .Field("timer", &CameraMove::timer)
        .Field("truckSaveCamTime", &CameraMove::truckSaveCamTime)
        .Field("endTime", &CameraMove::endTime)
        .Field("endingPathToPlayer", &CameraMove::endingPathToPlayer)
        .Field("endTime2", &CameraMove::endTime2);
}

namespace {
// Seconds the camera holds its first pose before the stage's intro flight.
constexpr float kIntroHoldSeconds = 1.0f;
// Seconds of the truck view once the player starts loading (the flight along the truck's markers takes
// truckSaveCamTime of them); then the follow camera is back.
constexpr float kTruckViewSeconds = 3.0f;
// The ending, in seconds since the stage ended: the camera flies to the winner's truck view, the winner
// dances from kEndingDanceSeconds, and at kEndingLosersSeconds the losers take their poses and the
// camera flies on to the player.
constexpr float kEndingDanceSeconds = 3.0f;
constexpr float kEndingLosersSeconds = 4.0f;

// Moves the marker object itself, so every list that refers to it sees the new start. An empty
// path or a missing first marker is left as it is.
void MoveFirstMarker(MarkerList& path, Vector3 to) {
    if (!path.empty() && path[0]) path[0]->transform().SetPosition(to);
}
} // namespace

engine::GameObject* CameraMove::PlayerObject() const {
    if (player) return &player->gameObject();
    GameManager* gm = GameManager::GM();
    return gm ? gm->player.get() : nullptr;
}

// With the default offsets a player at (2, 0, 5) gives (2, 11, -4). Without a player the pose is
// taken from the world origin.
Vector3 CameraMove::FollowPosition() const {
    engine::GameObject* p = PlayerObject();
    Vector3 at = p ? p->transform().position() : Vector3{};
    return at + Vector3{0, offsetY, -offsetZ};
}

void CameraMove::LookAtPlayer() {
    if (engine::GameObject* p = PlayerObject()) transform().LookAt(p->transform().position());
}

void CameraMove::Init() {
    GameManager* gm = GameManager::GM();
    curStageInfo = gm ? gm->curStageInfo.get() : nullptr;
    if (curStageInfo) {
        camPos = curStageInfo->startCamPos;
        camLook = curStageInfo->startCamLook;
        scanTime = curStageInfo->scanTime;
        toPlayerTime = curStageInfo->toPlayerTime;
    } else {
        world().log().Warning("CameraMove: no stage to fly through; the camera keeps its pose");
    }
    if (!camPos.empty() && camPos[0]) transform().SetPosition(camPos[0]->transform().position());
    if (!camLook.empty() && camLook[0]) transform().LookAt(camLook[0]->transform().position());
    if (!player && gm && gm->player) player = gm->player->GetComponent<CharacterStats>();
    if (player && player->truck) truckSavePath = player->truck->camPosForSave;
}

// Resets the clock, so a call during a running truck view flies again from the present pose.
void CameraMove::StartSaveLoadCamMove() {
    savetimer = 0;
    isTruckSaveLoad = true;
    MoveFirstMarker(truckSavePath, transform().position());
}

void CameraMove::EndingInit(CharacterStats* stats) {
    winner = stats ? &stats->gameObject() : nullptr;
    if (stats && stats->truck) endingPathToWinner = stats->truck->camPosForSave;
    MoveFirstMarker(endingPathToWinner, transform().position());
}

void CameraMove::ShakeCamera(float power, float time, float cool) {
    isCameraShake = true;
    shakeInfo = {power, time, cool};
    shakeTimer = 0;
    // Starting at the threshold lets the first frame of the shake move the camera without waiting
    // out the cool-down.
    shakeCoolTimer = cool;
}

void CameraMove::KeepPlayerInSight() {
    if (!camera_) camera_ = GetComponent<engine::Camera>();
    if (!camera_) return;
    camera_->focus = PlayerObject();
    // The silhouette wears the player's team colour, at the strength the scene gives it.
    if (player && player->truck && player->truck->dressed()) {
        const engine::Color c = player->truck->ownerColor;
        camera_->silhouetteColor = {c.r, c.g, c.b, camera_->silhouetteColor.a};
    }
}

void CameraMove::LateUpdate() {
    GameManager* gm = GameManager::GM();
    if (!gm) return;
    KeepPlayerInSight();
    switch (gm->State()) {
    case GameState::Start:
        if (!CoStartCameraMove.set() && curStageInfo) CoStartCameraMove = StartCoroutine(StartCameraMove());
        break;
    case GameState::Play:
        // The truck view goes before a shake. The shake's clocks run only inside Shake, so one
        // asked for meanwhile plays in full afterwards.
        if (isTruckSaveLoad)
            SaveLoadCamera();
        else if (isCameraShake)
            Shake();
        else
            Follow();
        LookAtPlayer();
        break;
    case GameState::End:
        Ending();
        break;
    case GameState::Idle:
        break;
    }
}

void CameraMove::Follow() {
    transform().SetPosition(FollowPosition());
}

void CameraMove::SaveLoadCamera() {
    savetimer += world().deltaTime();
    // The clamp holds the camera on the last marker: with truckSaveCamTime at 1 it arrives after
    // one second and stays until the view ends at three. Unclamped, the spline would carry on past
    // the marker. Below two markers PathPoint gives the origin, so the position is left alone.
    if (truckSavePath.size() >= 2)
        transform().SetPosition(
            PathPoint(truckSavePath, std::clamp(savetimer / truckSaveCamTime, 0.0f, 1.0f)));
    if (savetimer > kTruckViewSeconds) isTruckSaveLoad = false;
    LookAtPlayer();
}

void CameraMove::Shake() {
    const float dt = world().deltaTime();
    shakeTimer += dt;
    shakeCoolTimer += dt;
    if (shakeCoolTimer > shakeInfo.cool) {
        const float half = shakeInfo.power * 0.5f;
        const float rx = world().random().Range(-half, half);
        const float ry = world().random().Range(-half, half);
        // Offset from the follow pose, not from the last shaken one, so that the offsets do not
        // add up to a drift. A power of 2 gives -1 to 1 on x and on y.
        transform().SetPosition(FollowPosition() + Vector3{rx, ry, 0});
    }
    if (shakeInfo.time < shakeTimer) isCameraShake = false;
}

void CameraMove::Ending() {
    GameManager* gm = GameManager::GM();
    const float dt = world().deltaTime();
    if (!isFirstWinnerMoveEnd) {
        endTimer += dt;
        if (endingPathToWinner.size() >= 2)
            transform().SetPosition(
                PathPoint(endingPathToWinner, std::clamp(endTimer / endTime, 0.0f, 1.0f)));
        if (winner) transform().LookAt(winner->transform().position());
        // Testing the flag first puts the two calls to the game manager in different frames, dance
        // before losers and each once, even if one long frame passes both marks.
        if (isShowingDance) {
            if (endTimer > kEndingLosersSeconds) {
                isFirstWinnerMoveEnd = true;
                if (gm) gm->LetsDeafeated();
            }
        } else if (endTimer > kEndingDanceSeconds) {
            if (gm) gm->LetsDance();
            isShowingDance = true;
            // The winner's view, carried over to the player with its z mirrored.
            engine::GameObject* p = PlayerObject();
            if (endingPathToWinner.size() >= 3 && endingPathToWinner[2] && winner && p &&
                endingPathToPlayer.size() >= 2) {
                const Vector3 w = endingPathToWinner[2]->transform().position();
                const Vector3 v = winner->transform().position();
                const Vector3 at = p->transform().position();
                MoveFirstMarker(endingPathToPlayer, transform().position());
                // With the winner at (10, 0, 20) and its third marker at (12, 5, 14) the offset is
                // (2, 5, -6); for a player at the origin the camera is sent to (2, 5, 6), the
                // other side on z.
                if (endingPathToPlayer[1])
                    endingPathToPlayer[1]->transform().SetPosition(
                        {at.x + (w.x - v.x), at.y + (w.y - v.y), at.z - (w.z - v.z)});
            } else {
                world().log().Warning("CameraMove: the ending paths are too short; the camera stays");
            }
        }
        return;
    }
    endTimer2 += dt;
    if (endingPathToPlayer.size() >= 2)
        transform().SetPosition(PathPoint(endingPathToPlayer, std::clamp(endTimer2 / endTime2, 0.0f, 1.0f)));
    LookAtPlayer();
    if (endTimer2 / endTime2 > 1.0f) isSecondWinnerMoveEnd = true;
}

engine::Routine CameraMove::StartCameraMove() {
    co_await engine::Seconds(kIntroHoldSeconds);
    // The clock advances before it is used, so the last step may pass the end a little: with
    // scanTime 2, a timer of 1.99 and a frame of 0.02 give t = 1.005, which PathPoint continues
    // along the last segment. A scanTime of 0 skips the loop and with it the division.
    while (timer < scanTime) {
        timer += world().deltaTime();
        const float t = timer / scanTime;
        const Vector3 at = PathPoint(camPos, t);
        transform().SetPosition(at);
        const Vector3 look = PathPoint(camLook, t);
        const Vector3 dir = (look - at).normalized();
        // Where the two curves meet there is no direction to look in, so the rotation is kept.
        if (dir.sqrMagnitude() > 0) transform().SetRotation(Quaternion::LookRotation(dir));
        co_await engine::NextFrame();
    }
    // Started only after the loop is done, because the blend resets and reuses the same timer.
    StartCoroutine(LerpToPlayerPos());
}

// The end pose is worked out once, with the same offsets as FollowPosition. If the player moved
// during the blend, the first Follow of play would jump to the new place.
engine::Routine CameraMove::LerpToPlayerPos() {
    engine::GameObject* p = PlayerObject();
    const Vector3 target = p ? p->transform().position() : Vector3{};
    const Vector3 follow = target + Vector3{0, offsetY, -offsetZ};
    const Vector3 toPlayer = (target - follow).normalized();
    const Quaternion endRotation =
        toPlayer.sqrMagnitude() > 0 ? Quaternion::LookRotation(toPlayer) : transform().rotation();
    const Vector3 startPosition = transform().position();
    const Quaternion startRotation = transform().rotation();
    timer = 0;
    while (timer < toPlayerTime) {
        timer += world().deltaTime();
        // Clamped so that the last step lands exactly on the follow pose, however long the frame
        // was.
        const float k = std::clamp(timer / toPlayerTime, 0.0f, 1.0f);
        transform().SetPosition(startPosition + (follow - startPosition) * k);
        transform().SetRotation(Quaternion::Slerp(startRotation, endRotation, k));
        co_await engine::NextFrame();
    }
    // Play begins here unless something else has already moved the stage on (a stage that ended
    // before its intro did must not be put back into play).
    GameManager* gm = GameManager::GM();
    if (gm && gm->State() == GameState::Start) gm->CheckTutorialAndPlay();
    timer = 0;
}

} // namespace game
