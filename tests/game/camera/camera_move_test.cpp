// The camera director over a stage: intro flight and blend, follow, truck view, shake and the ending.
#include "camera_fixture.h"
#include "engine/input/screen.h"

using namespace gametest;

using Director = CameraFixture;

namespace {
// How the camera's forward axis lines up with a direction: 1 when it points straight along it.
float Facing(Vector3 forward, Vector3 dir) {
    return Vector3::Dot(forward.normalized(), dir.normalized());
}
} // namespace

TEST_F(Director, IntroFliesTheStageMarkersThenBlendsToTheFollowPoseAndStartsPlay) {
    // Init poses the camera at the first marker, looking at the first look marker.
    const Vector3 start = stage->startCamPos[0]->transform().position();
    EXPECT_TRUE(Near(CamPos(), start));
    EXPECT_GT(Facing(CamForward(), Vector3{0, 0, 0} - start), 0.9999f);
    EXPECT_EQ(cam->scanTime, 2.0f);
    EXPECT_EQ(cam->truckSavePath.size(), 3u);

    // The camera holds for a second, then the first flight frame is already dt into the flight.
    int waited = 0;
    while (CamPos() == start && waited < 200) {
        world.Step(kDt);
        waited++;
    }
    EXPECT_GE(waited, FramesUntil(1.0f, false));
    EXPECT_LE(waited, FramesUntil(1.0f, false) + 2);
    EXPECT_TRUE(Near(CamPos(), PathPoint(cam->camPos, kDt / 2.0f)));
    Vector3 look = PathPoint(cam->camLook, kDt / 2.0f);
    EXPECT_GT(Facing(CamForward(), look - CamPos()), 0.9999f);

    const int flight = FramesUntil(2.0f, false);
    const int blend = FramesUntil(0.5f, false);
    for (int i = 1; i < flight; ++i)
        world.Step(kDt);
    // The last flight frame may run past the last marker: t is not clamped.
    EXPECT_TRUE(Near(CamPos(), PathPoint(cam->camPos, static_cast<float>(flight) * kDt / 2.0f), 0.01f));
    EXPECT_EQ(gm->State(), GameState::Start);
    for (int i = 0; i < blend; ++i)
        world.Step(kDt);
    // The final blend pose is the follow pose, looking at the player; play begins one frame later.
    EXPECT_TRUE(Near(CamPos(), cam->FollowPosition()));
    EXPECT_GT(Facing(CamForward(), ToPlayer()), 0.9999f);
    EXPECT_EQ(gm->State(), GameState::Start);
    world.Step(kDt);
    EXPECT_EQ(gm->State(), GameState::Play);
    EXPECT_EQ(cam->timer, 0.0f);
    // The intro never starts again.
    EXPECT_TRUE(cam->CoStartCameraMove.set());
    EXPECT_FALSE(cam->CoStartCameraMove.running());
}

TEST_F(Director, AZeroBlendTimeStartsPlayRightAfterTheFlight) {
    stage->toPlayerTime = 0;
    cam->Init();
    int frames = 0;
    Vector3 last;
    while (gm->State() != GameState::Play && frames < 600) {
        last = CamPos();
        world.Step(kDt);
        frames++;
    }
    ASSERT_EQ(gm->State(), GameState::Play);
    // The frame before play: the end of the flight, not the follow pose.
    const int flight = FramesUntil(2.0f, false);
    EXPECT_TRUE(Near(last, PathPoint(cam->camPos, static_cast<float>(flight) * kDt / 2.0f), 0.01f));
    EXPECT_FALSE(Near(last, cam->FollowPosition(), 0.5f));
    // Play and the first follow frame: the camera cuts to the follow pose.
    EXPECT_TRUE(Near(CamPos(), cam->FollowPosition()));
    EXPECT_FALSE(std::isnan(CamPos().x));
}

TEST_F(Director, WithoutAStageTheCameraKeepsItsPose) {
    gm->curStageInfo = nullptr;
    cam->curStageInfo = nullptr;
    Vector3 before = CamPos();
    Frames(200);
    EXPECT_TRUE(Near(CamPos(), before));
    EXPECT_FALSE(cam->CoStartCameraMove.set());
}

TEST_F(Director, FollowFramesThePlayerAndItsStackOnAPortraitScreen) {
    engine::Screen phone; // 1080 x 1920
    world.SetService<engine::Screen>(&phone);
    Play();
    auto* camera = cam->GetComponent<engine::Camera>();
    camera->fieldOfView = 50; // the game camera's lens
    Vector3 p = player->transform().position();
    EXPECT_TRUE(Near(CamPos(), p + Vector3{0, 11, -9}));
    EXPECT_GT(Facing(CamForward(), ToPlayer()), 0.9999f);
    // The character, a tall stack on its back and the street a few units around stay well inside.
    for (Vector3 d : {Vector3{0, 0, 0}, Vector3{0, 6, 0}, Vector3{-3, 0, 0}, Vector3{3, 0, 0},
                      Vector3{0, 0, 5}, Vector3{0, 0, -2}}) {
        Vector3 v = camera->WorldToViewportPoint(p + d);
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        EXPECT_GT(v.x, 0.05f);
        EXPECT_LT(v.x, 0.95f);
        EXPECT_GT(v.y, 0.05f);
        EXPECT_LT(v.y, 0.95f);
        EXPECT_GT(v.z, 0.0f);
    }
    // The offset stays in world axes when the character turns and moves.
    player->transform().SetPositionAndRotation({-4, 0, 8}, Quaternion::Euler(0, 135, 0));
    world.Step(kDt);
    EXPECT_TRUE(Near(CamPos(), Vector3{-4, 11, -1}));
}

TEST_F(Director, TruckViewFliesOneSecondHoldsUntilThreeAndCutsBack) {
    Play();
    const Vector3 from = CamPos();
    cam->StartSaveLoadCamMove();
    EXPECT_TRUE(Near(playerTruck->camPosForSave[0]->transform().position(), from));
    const Vector3 end = playerTruck->camPosForSave[2]->transform().position();
    const int flight = FramesUntil(1.0f, false);
    const int view = FramesUntil(3.0f, true);
    for (int i = 1; i <= view; ++i) {
        world.Step(kDt);
        SCOPED_TRACE(i);
        if (i < flight) {
            float t = static_cast<float>(i) * kDt;
            EXPECT_TRUE(Near(CamPos(), PathPoint(cam->truckSavePath, t), 0.01f));
        } else {
            EXPECT_TRUE(Near(CamPos(), end));
        }
        EXPECT_GT(Facing(CamForward(), ToPlayer()), 0.9999f);
        EXPECT_EQ(cam->isTruckSaveLoad, i < view);
    }
    world.Step(kDt);
    EXPECT_TRUE(Near(CamPos(), cam->FollowPosition()));
}

TEST_F(Director, ATruckViewStartedDuringAnotherRestartsFromWhereTheCameraIs) {
    Play();
    cam->StartSaveLoadCamMove();
    Frames(30);
    const Vector3 midway = CamPos();
    cam->StartSaveLoadCamMove();
    EXPECT_EQ(cam->savetimer, 0.0f);
    EXPECT_TRUE(Near(playerTruck->camPosForSave[0]->transform().position(), midway));
    world.Step(kDt);
    EXPECT_TRUE(Near(CamPos(), PathPoint(cam->truckSavePath, kDt), 0.01f));
}

TEST_F(Director, ShakeDrawsAnOffsetEveryFrameWithinHalfThePowerAndEndsAfterItsTime) {
    Play();
    cam->ShakeCamera(1.5f, 0.4f, 0.2f);
    const int frames = FramesUntil(0.4f, true);
    float widest = 0;
    for (int i = 1; i <= frames; ++i) {
        world.Step(kDt);
        SCOPED_TRACE(i);
        Vector3 off = CamPos() - cam->FollowPosition();
        EXPECT_LE(std::fabs(off.x), 0.75f);
        EXPECT_LE(std::fabs(off.y), 0.75f);
        EXPECT_EQ(off.z, 0.0f);
        widest = std::max(widest, std::max(std::fabs(off.x), std::fabs(off.y)));
        EXPECT_EQ(cam->isCameraShake, i < frames);
        EXPECT_GT(Facing(CamForward(), ToPlayer()), 0.9999f);
    }
    EXPECT_GT(widest, 0.2f); // felt
    world.Step(kDt);
    EXPECT_TRUE(Near(CamPos(), cam->FollowPosition()));
}

TEST_F(Director, AShakeDuringTheTruckViewRunsAfterItForItsFullTime) {
    Play();
    cam->StartSaveLoadCamMove();
    Frames(20);
    cam->ShakeCamera(0.7f, 0.2f, 0.1f);
    const int rest = FramesUntil(3.0f, true) - 20;
    for (int i = 0; i < rest; ++i) {
        world.Step(kDt);
        EXPECT_EQ(cam->shakeTimer, 0.0f); // the shake's clock waits
    }
    EXPECT_FALSE(cam->isTruckSaveLoad);
    EXPECT_TRUE(cam->isCameraShake);
    const int frames = FramesUntil(0.2f, true);
    for (int i = 1; i <= frames; ++i) {
        world.Step(kDt);
        Vector3 off = CamPos() - cam->FollowPosition();
        EXPECT_LE(std::fabs(off.x), 0.35f);
        EXPECT_LE(std::fabs(off.y), 0.35f);
        EXPECT_EQ(cam->isCameraShake, i < frames) << i;
    }
}

TEST_F(Director, EndingTimelineFrameByFrameUpToTheResultScreen) {
    Play();
    rivalTruck->currentScore = stage->goalScore = 10;
    ASSERT_TRUE(gm->IsEnd(*rival));
    ASSERT_EQ(cam->winner.get(), &rival->gameObject());
    const Vector3 from = CamPos();
    EXPECT_TRUE(Near(rivalTruck->camPosForSave[0]->transform().position(), from));
    const Vector3 winnerView = rivalTruck->camPosForSave[2]->transform().position();

    const int flight = FramesUntil(1.0f, false);
    const int dance = FramesUntil(3.0f, true);
    const int defeat = FramesUntil(4.0f, true);
    const int second = defeat + FramesUntil(1.0f, true);
    const int result = second + FramesUntil(3.0f, true);
    int danced = 0, defeated = 0, secondEnd = 0, shown = 0;
    Vector3 playerView;
    for (int i = 1; i <= result + 5; ++i) {
        world.Step(kDt);
        SCOPED_TRACE(i);
        if (!danced && cam->isShowingDance) {
            danced = i;
            // The winner's view carried over to the player, with z mirrored.
            Vector3 w = winnerView, v = rival->transform().position(), p = player->transform().position();
            playerView = {p.x + (w.x - v.x), p.y + (w.y - v.y), p.z - (w.z - v.z)};
            EXPECT_TRUE(Near(cam->endingPathToPlayer[1]->transform().position(), playerView));
            EXPECT_TRUE(Near(cam->endingPathToPlayer[0]->transform().position(), CamPos()));
        }
        if (!defeated && !TrayOn(player)) defeated = i;
        if (!secondEnd && cam->isSecondWinnerMoveEnd) secondEnd = i;
        if (!shown && wm->currentWindow() == Windows::Defeated) shown = i;
        if (i < defeat) {
            if (i >= flight) {
                EXPECT_TRUE(Near(CamPos(), winnerView));
            }
            EXPECT_GT(Facing(CamForward(), rival->transform().position() - CamPos()), 0.9999f);
        } else if (i > defeat) {
            EXPECT_GT(Facing(CamForward(), ToPlayer()), 0.9999f);
        }
    }
    EXPECT_EQ(danced, dance);
    EXPECT_EQ(defeated, defeat);
    EXPECT_TRUE(TrayOn(rival)); // the winner keeps its stack
    EXPECT_EQ(secondEnd, second);
    EXPECT_EQ(shown, result);
    EXPECT_TRUE(windows[static_cast<int>(Windows::Defeated)]->gameObject().activeSelf());
    // The second flight ends on the scene's own marker and holds there.
    EXPECT_TRUE(Near(CamPos(), cam->endingPathToPlayer[2]->transform().position()));
}

TEST_F(Director, SecondFlightIsNotOverInTheFrameItsClockEqualsItsTime) {
    Play();
    cam->endTime2 = 4 * kDt; // a clock of kDt steps meets it exactly: 4 * (1/60) in float
    float t = 0;
    for (int i = 0; i < 4; ++i)
        t += kDt;
    ASSERT_EQ(t / cam->endTime2, 1.0f) << "the float steps do not meet the time exactly";
    playerTruck->currentScore = stage->goalScore = 10;
    ASSERT_TRUE(gm->IsEnd(*player));
    while (!cam->isFirstWinnerMoveEnd)
        world.Step(kDt);
    for (int i = 0; i < 4; ++i)
        world.Step(kDt);
    EXPECT_EQ(cam->endTimer2, cam->endTime2);
    EXPECT_FALSE(cam->isSecondWinnerMoveEnd);
    world.Step(kDt);
    EXPECT_TRUE(cam->isSecondWinnerMoveEnd);
}

TEST_F(Director, WhenThePlayerWinsTheSecondFlightStartsFromItsOwnTruckView) {
    Play();
    playerTruck->currentScore = stage->goalScore = 10;
    ASSERT_TRUE(gm->IsEnd(*player));
    while (!cam->isShowingDance)
        world.Step(kDt);
    Vector3 w = playerTruck->camPosForSave[2]->transform().position(), p = player->transform().position();
    EXPECT_TRUE(Near(cam->endingPathToPlayer[1]->transform().position(),
                     {p.x + (w.x - p.x), p.y + (w.y - p.y), p.z - (w.z - p.z)}));
    EXPECT_TRUE(TrayOn(player));
    while (!cam->isSecondWinnerMoveEnd)
        world.Step(kDt);
    EXPECT_FALSE(TrayOn(rival)); // the rival took its defeat pose
    EXPECT_GT(Facing(CamForward(), ToPlayer()), 0.9999f);
    Frames(FramesUntil(3.0f, true) + 1);
    EXPECT_EQ(wm->currentWindow(), Windows::Win);
}
