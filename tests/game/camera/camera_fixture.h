/*
 * Builds by hand the small world in which the camera's flights can be checked frame by frame.
 * SetUp wires the objects together, steps one frame so that the manager enters Start, and then
 * lets the camera take its opening pose. From there a test either steps through the intro or calls
 * Play to skip it. Expected poses come from the marker positions and are compared with Near, while
 * FramesUntil gives the frame in which a clock has to run out.
 */
#pragma once
// A stage for the camera director: game manager, a stage with intro markers, the player and one rival
// with their trucks' camera markers, a window manager with plain windows, and the main camera.
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/camera/camera_move.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_fixture.h"
#include "game/world/lift_load.h"
#include "game/world/truck_script.h"

namespace gametest {

constexpr float kDt = 1.0f / 60;

// Frames of kDt, added up in float as the game's clocks do, until the clock exceeds (strict) or
// reaches limit.
inline int FramesUntil(float limit, bool strict) {
    // The sum is repeated step by step because float rounding decides the frame in which a limit
    // is met; a division could be one frame off. For a limit of 4 * kDt the sum meets it exactly,
    // so the result is 4 when reaching is enough and 5 when strict.
    float t = 0;
    int n = 0;
    while (strict ? !(t > limit) : t < limit) {
        t += kDt;
        n++;
    }
    return n;
}

inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float eps = 1e-3f) {
    // A NaN in either position makes this comparison false, so a broken pose fails instead of
    // passing.
    if ((a - b).magnitude() <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

class CameraFixture : public GameTest {
protected:
    GameManager* gm = nullptr;
    Stage* stage = nullptr;
    WindowManager* wm = nullptr;
    CameraMove* cam = nullptr;
    CharacterStats* player = nullptr;
    CharacterStats* rival = nullptr;
    TruckScript* playerTruck = nullptr;
    TruckScript* rivalTruck = nullptr;
    // The characters hold pointers to these, so they are members and not locals of SetUp.
    UnitStats playerKind, rivalKind;

    void SetUp() override {
        playerKind.type = UnitType::Player;
        rivalKind.type = UnitType::Ai;
        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->tutorialDone = true;

        GameObject* wo = world.CreateGameObject("Windows");
        // Tests index this list with the Windows value cast to int, so the order matters. The
        // windows start inactive so that an opened one can be told by its active state.
        for (int i = 0; i < 7; ++i) {
            GameObject* w = world.CreateGameObject("Window" + std::to_string(i), &wo->transform());
            w->SetActive(false);
            windows.push_back(w->AddComponent<GenericWindow>());
        }
        wm = wo->AddComponent<WindowManager>();
        for (auto* w : windows)
            wm->windows.emplace_back(w);

        stage = world.CreateGameObject("Stage")->AddComponent<Stage>();
        stage->startCamPos = Markers({{0, 20, -30}, {10, 15, -20}, {0, 12, -10}});
        stage->startCamLook = Markers({{0, 0, 0}, {5, 0, 5}, {0, 0, 10}});
        // The tests repeat these two times as literals when they count flight and blend frames, so
        // a change here needs the same change there.
        stage->scanTime = 2;
        stage->toPlayerTime = 0.5f;
        gm->curStageInfo = stage;

        playerTruck = MakeTruck("PlayerTruck", {-10, 0, 0});
        rivalTruck = MakeTruck("RivalTruck", {10, 0, 0});
        player = MakeCharacter("Player", &playerKind, {2, 0, 3}, playerTruck);
        player->gameObject().SetTag("Player");
        rival = MakeCharacter("Rival", &rivalKind, {12, 0, 3}, rivalTruck);
        stage->Ais.emplace_back(rival);
        gm->player = &player->gameObject();

        GameObject* co = world.CreateGameObject("Main Camera");
        co->AddComponent<engine::Camera>();
        cam = co->AddComponent<CameraMove>();
        // The follow pose is 11 above and 9 behind in world axes: a player at (2, 0, 3) puts the
        // camera at (2, 11, -6).
        cam->offsetY = 11;
        cam->offsetZ = 9;
        // The first two markers are placeholders that the ending moves, to the camera's place and
        // to the winner's view carried over to the player. Only the third keeps its position, and
        // the second flight ends there.
        cam->endingPathToPlayer = Markers({{0, 0, 0}, {0, 0, 0}, {2, 6, -4}});
        gm->mainCam = cam;

        world.Step(kDt); // the manager's first frame: it reads the (missing) save and enters Start
        cam->Init();
    }

    MarkerList Markers(std::initializer_list<Vector3> at) {
        MarkerList out;
        for (Vector3 p : at) {
            GameObject* m = world.CreateGameObject("Marker");
            m->transform().SetPosition(p);
            out.emplace_back(m);
        }
        return out;
    }
    TruckScript* MakeTruck(const char* name, Vector3 at) {
        GameObject* o = world.CreateGameObject(name);
        o->transform().SetPosition(at);
        auto* t = o->AddComponent<TruckScript>();
        // The truck view moves the first marker to wherever the camera is and ends on the third.
        // For the rival's truck at (10, 0, 0) that end is (14, 4, -6).
        t->camPosForSave = Markers({at + Vector3{0, 5, -10}, at + Vector3{3, 6, -8}, at + Vector3{4, 4, -6}});
        return t;
    }
    CharacterStats* MakeCharacter(const char* name, const UnitStats* kind, Vector3 at, TruckScript* truck) {
        GameObject* o = world.CreateGameObject(name);
        o->transform().SetPosition(at);
        auto* s = o->AddComponent<CharacterStats>();
        s->stats = kind;
        s->truck = truck;
        GameObject* tray = world.CreateGameObject("Tray", &o->transform());
        // TrayOn reads the first collider found under the character, so another collider added to
        // it could change what the defeat checks see.
        tray->AddComponent<engine::BoxCollider>();
        tray->AddComponent<LiftLoad>();
        return s;
    }
    bool TrayOn(CharacterStats* s) const { return s->GetComponentInChildren<engine::Collider>()->enabled(); }
    Vector3 CamPos() const { return cam->transform().position(); }
    Vector3 CamForward() const { return cam->transform().forward(); }
    Vector3 ToPlayer() const { return (player->transform().position() - CamPos()).normalized(); }
    // Play begins as the intro would end it.
    void Play() {
        gm->SetState(GameState::Play);
        // One frame is needed for the camera to leave the intro pose and take the follow pose,
        // which tests read straight after this call.
        world.Step(kDt);
    }

    std::vector<GenericWindow*> windows;
};

} // namespace gametest
