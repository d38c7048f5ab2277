// The in-play indicators: the rivals' border arrows (visibility, placement on the border, behind the
// camera, progress, the exclamation mark's pulse), the player's bar and the parking arrow.
#include "../flow/game_fixture.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/character_stats.h"
#include "game/ui/in_game_window.h"
#include "game/ui/indicator_layout.h"
#include "game/ui/indicator_math.h"
#include "game/ui/indicator_player.h"
#include "game/ui/parking_indicator.h"
#include "game/ui/prefab_image.h"
#include "game/ui/three_to_two_example.h"
#include "game/ui/truck_indicator.h"
#include "game/world/truck_script.h"

#include <cmath>
#include <functional>

namespace gametest {
namespace {

TEST(IndicatorMath, TheBorderCountsAsOnScreen) {
    const Vector2 screen{1080, 1920};
    struct Case {
        Vector3 p;
        bool off;
    };
    const Case cases[] = {
        {{540, 960, 5}, false},
        {{0, 960, 5}, false},
        {{1080, 960, 5}, false},
        {{540, 0, 5}, false},
        {{540, 1920, 5}, false},
        {{0, 0, 5}, false},
        {{1080, 1920, -5}, false}, // only x and y count
        {{std::nextafter(0.0f, -1.0f), 960, 5}, true},
        {{std::nextafter(1080.0f, 2000.0f), 960, 5}, true},
        {{540, std::nextafter(0.0f, -1.0f), 5}, true},
        {{540, std::nextafter(1920.0f, 3000.0f), 5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOffScreen(c.p, screen), c.off) << c.p.x << ", " << c.p.y;
}

TEST(IndicatorMath, ClampToViewportClampsEachComponent) {
    EXPECT_EQ(ClampToViewport({-0.5f, 1.5f}), (Vector2{0, 1}));
    EXPECT_EQ(ClampToViewport({0.25f, 0.75f}), (Vector2{0.25f, 0.75f}));
}

TEST(IndicatorLayout, ArrowsMoveOntoTheBorderOffThePanelsAndApart) {
    const BorderBox box{{0, 0}, {1080, 1500}}; // the panels take the screen above y = 1500
    const float spacing = 150;
    struct Case {
        const char* name;
        std::vector<Vector2> in;
        std::vector<Vector2> out; // empty: only check the spacing
    };
    const Case cases[] = {
        {"alone on the border, it stays", {{0, 700}}, {{0, 700}}},
        {"under the panels, it moves down to their edge", {{300, 1920}}, {{300, 1500}}},
        {"in the panels' corner, it moves to the free corner", {{0, 1920}}, {{0, 1500}}},
        {"far apart, both stay", {{0, 200}, {1080, 900}}, {{0, 200}, {1080, 900}}},
        {"on one spot, they part by half the spacing each", {{0, 700}, {0, 700}}, {{0, 775}, {0, 625}}},
        {"three in a corner, they spread round it", {{0, 0}, {0, 0}, {0, 10}}, {}},
        {"more than the border holds, evenly spread", std::vector<Vector2>(40, Vector2{500, 0}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector2> out = SpreadOnBorder(c.in, box, spacing);
        ASSERT_EQ(out.size(), c.in.size());
        for (size_t i = 0; i < c.out.size(); ++i) {
            EXPECT_NEAR(out[i].x, c.out[i].x, 0.01f) << i;
            EXPECT_NEAR(out[i].y, c.out[i].y, 0.01f) << i;
        }
        const float need = std::min(spacing, box.perimeter() / static_cast<float>(c.in.size()));
        for (size_t i = 0; i < out.size(); ++i) {
            const float s = BorderDistance(box, out[i]);
            EXPECT_NEAR(Vector2::Distance(BorderPoint(box, s), out[i]), 0, 0.01f) << "off the border: " << i;
            for (size_t j = i + 1; j < out.size(); ++j) {
                float d = std::fabs(s - BorderDistance(box, out[j]));
                d = std::min(d, box.perimeter() - d);
                EXPECT_GE(d, need - 0.05f) << i << " and " << j;
            }
        }
    }
}

// A world of one camera at the origin looking along +z, a player straight ahead, a rival with its
// truck, and the three indicators.
class Indicators : public GameTest {
protected:
    static constexpr float kDt = 0.125f;

    Indicators() {
        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        stage = world.CreateGameObject("Stage")->AddComponent<Stage>();
        stage->goalScore = 100;
        gm->curStageInfo = stage;
        cam = world.CreateGameObject("Camera")->AddComponent<Camera>();

        player = world.CreateGameObject("Player");
        player->transform().SetPosition({0, 0, 10});
        playerStats = player->AddComponent<CharacterStats>();
        playerTruck = world.CreateGameObject("PlayerTruck")->AddComponent<TruckScript>();
        playerStats->truck = playerTruck;

        rival = world.CreateGameObject("Rival");
        rivalStats = rival->AddComponent<CharacterStats>();
        ai = rival->AddComponent<AiBehaviour>();
        ai->SetEnabled(false); // it stands still; the test moves it
        ai->meshColor = Color::Hex(0x3366CC);
        rivalTruck = world.CreateGameObject("RivalTruck")->AddComponent<TruckScript>();
        rivalStats->truck = rivalTruck;

        GameObject* arrow = world.CreateGameObject("Arrow");
        arrow->AddComponent<RectTransform>();
        indicator = arrow->AddComponent<Indicator_AI>();
        indicator->player = player;
        indicator->trans = arrow->GetComponent<RectTransform>();
        indicator->indicateImg = arrow->AddComponent<Image>();
        auto part = [&](const char* name, Ref<RectTransform>& rect) {
            GameObject* o = world.CreateGameObject(name, &arrow->transform());
            rect = o->AddComponent<RectTransform>();
            return o->AddComponent<Image>();
        };
        Ref<RectTransform> frameRect;
        indicator->progressImg = part("Progress", indicator->progressTrans);
        indicator->characterImg = part("Frame", frameRect);
        indicator->characterPrefabImg = part("Portrait", indicator->characterPrefabTrans);
        indicator->exclamationMark = part("Mark", indicator->exclamationMarkTrans);
        indicator->safeColor = Color(0, 1, 0, 1);
        indicator->warnColor = Color(1, 0, 0, 1);
        indicator->Init(ai);

        GameObject* bar = world.CreateGameObject("Bar");
        bar->AddComponent<RectTransform>();
        bar->AddComponent<Image>()->SetEnabled(false);
        playerBar = bar->AddComponent<Indicator_Player>();
        playerBar->player = player;
        playerBar->backgroundImg = bar->GetComponent<Image>();
        GameObject* fill = world.CreateGameObject("Fill", &bar->transform());
        playerBar->progressTrans = fill->AddComponent<RectTransform>();
        playerBar->progressImg = fill->AddComponent<Image>();

        GameObject* park = world.CreateGameObject("Parking");
        parking = park->AddComponent<ParkingIndicator>();
        parking->player = player;
        parking->playerStats = playerStats;
        parking->trans = park->AddComponent<RectTransform>();
        parking->img = park->AddComponent<Image>();
        parking->Init();

        world.Step(kDt); // the manager's first frame
        gm->SetState(GameState::Play);
    }

    void PlaceRival(Vector3 p) { rival->transform().SetPosition(p); }
    bool ArrowShown() const { return indicator->isEnable && indicator->indicateImg->enabled(); }
    Vector3 ArrowAt() const { return indicator->trans->transform().position(); }
    float ArrowAngle() const { return indicator->trans->transform().eulerAngles().z; }
    bool AllIndicatorImagesOff() const {
        for (Image* i :
             {indicator->indicateImg.get(), indicator->progressImg.get(), indicator->characterImg.get(),
              indicator->characterPrefabImg.get(), indicator->exclamationMark.get()})
            if (i->enabled()) return false;
        return true;
    }

    GameManager* gm = nullptr;
    Stage* stage = nullptr;
    Camera* cam = nullptr;
    GameObject* player = nullptr;
    CharacterStats* playerStats = nullptr;
    TruckScript* playerTruck = nullptr;
    GameObject* rival = nullptr;
    CharacterStats* rivalStats = nullptr;
    AiBehaviour* ai = nullptr;
    TruckScript* rivalTruck = nullptr;
    Indicator_AI* indicator = nullptr;
    Indicator_Player* playerBar = nullptr;
    ParkingIndicator* parking = nullptr;
};

// Round a corner, tips far enough apart along the border can hold their bodies together: two arrows
// pointing into the lower-left corner from either side of it.
TEST(IndicatorLayout, RoundACornerTheArrowsBodiesClearEachOther) {
    const BorderBox box{{0, 0}, {1080, 1500}};
    const std::vector<Vector2> tips{{0, 60}, {100, 0}};
    const Vector2 intoCorner = Vector2{-1, -1}.normalized();
    const std::vector<Vector2> bodies{intoCorner * -100.0f, intoCorner * -100.0f};
    ASSERT_LT(Vector2::Distance(tips[0] + bodies[0], tips[1] + bodies[1]), 140);
    std::vector<Vector2> out = SpreadOnBorder(tips, box, 150, bodies, 140);
    EXPECT_GE(Vector2::Distance(out[0] + bodies[0], out[1] + bodies[1]), 140 - 0.01f);
    EXPECT_NEAR(out[0].x, 0, 0.01f); // still on their own sides of the corner
    EXPECT_NEAR(out[1].y, 0, 0.01f);
    // Without the bodies the spacing along the border is already met, and nothing moves.
    out = SpreadOnBorder(tips, box, 150);
    EXPECT_NEAR(Vector2::Distance(out[0], tips[0]) + Vector2::Distance(out[1], tips[1]), 0, 0.01f);
}

TEST_F(Indicators, AStackIsWorthDeliveringWhenItWinsBuysNothingMoreOrIsAQuarterOfTheGoal) {
    struct Case {
        const char* name;
        int stack, score, money, delivered, cheapest;
        bool worth;
    };
    const Case cases[] = {
        {"empty hands", 0, 0, 0, 0, 10, false},
        {"a small stack and money for more", 1, 10, 30, 0, 10, false},
        {"a quarter of the goal", 2, 25, 30, 0, 10, true},
        {"just under a quarter", 2, 24, 30, 0, 10, false},
        {"it reaches the goal", 1, 10, 30, 90, 10, true},
        {"the money left buys nothing", 1, 10, 9, 0, 10, true},
        {"the shelves hold nothing", 1, 10, 30, 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerStats->itemStack = c.stack;
        playerStats->score = c.score;
        playerStats->money = c.money;
        playerTruck->currentScore = c.delivered;
        EXPECT_EQ(StackWorthDelivering(*playerStats, 100, c.cheapest, 0.25f), c.worth);
    }
}

TEST_F(Indicators, InitTakesTheRivalsObjectColourAndPicture) {
    EXPECT_EQ(indicator->myObject.get(), rival);
    EXPECT_EQ(indicator->indicateImg->color, ai->meshColor);
    EXPECT_EQ(indicator->characterImg->color, ai->meshColor); // the portrait's frame too

    Sprite picture;
    GameObject* model = world.CreateGameObject("Model", &rival->transform());
    model->AddComponent<PrefabImage>()->resource = &picture;
    indicator->Init(ai);
    EXPECT_EQ(indicator->characterPrefabImg->sprite, &picture);
}

// The fill reads the stats of whoever the indicators follow now: another rival after a new Init, another
// character given as the player, a rival that only got its stats later.
TEST_F(Indicators, ProgressFollowsTheCharacterFollowedNow) {
    GameObject* other = world.CreateGameObject("OtherRival");
    auto* otherAi = other->AddComponent<AiBehaviour>();
    otherAi->SetEnabled(false);
    GameObject* stand = world.CreateGameObject("StandIn");
    auto* standInStats = stand->AddComponent<CharacterStats>();
    standInStats->truck = playerTruck;
    rivalStats->score = 20;
    playerStats->score = 30;

    world.Step(kDt);
    EXPECT_FLOAT_EQ(indicator->progressImg->fillAmount, 0.2f);
    EXPECT_FLOAT_EQ(playerBar->ratio, 0.3f);

    indicator->Init(otherAi); // no stats on it yet: the fill stays as it was
    playerBar->player = stand;
    standInStats->score = 70;
    world.Step(kDt);
    EXPECT_FLOAT_EQ(indicator->progressImg->fillAmount, 0.2f);
    EXPECT_FLOAT_EQ(playerBar->ratio, 0.7f);

    auto* late = other->AddComponent<CharacterStats>();
    late->score = 40;
    world.Step(kDt);
    EXPECT_FLOAT_EQ(indicator->progressImg->fillAmount, 0.4f);

    indicator->Init(ai);
    world.Step(kDt);
    EXPECT_FLOAT_EQ(indicator->progressImg->fillAmount, 0.2f);
}

TEST_F(Indicators, TheArrowShowsOnlyWhileTheRivalIsOffScreenAndSitsOnTheBorder) {
    PlaceRival({0, 0, 30}); // straight ahead
    world.Step(kDt);
    EXPECT_FALSE(ArrowShown());
    EXPECT_TRUE(AllIndicatorImagesOff());

    PlaceRival({-200, 0, 30}); // far to the left
    world.Step(kDt);
    EXPECT_TRUE(ArrowShown());
    EXPECT_NEAR(ArrowAt().x, 0, 1e-3f);
    EXPECT_NEAR(ArrowAt().y, 960, 1e-2f);
    EXPECT_NEAR(ArrowAngle(), 180, 0.01f); // pointing left
    // The fill and the portrait stay upright while the arrow turns.
    EXPECT_NEAR(Quaternion::Angle(indicator->progressTrans->transform().rotation(), Quaternion::identity()),
                0, 0.01f);
    EXPECT_NEAR(
        Quaternion::Angle(indicator->characterPrefabTrans->transform().rotation(), Quaternion::identity()), 0,
        0.01f);

    PlaceRival({0, 400, 30}); // far above
    world.Step(kDt);
    EXPECT_TRUE(ArrowShown());
    EXPECT_NEAR(ArrowAt().y, 1920, 1e-2f);
    EXPECT_NEAR(ArrowAngle(), 90, 0.01f);
}

// The portrait's camera is asked to draw only while the arrow shows, face to face with the rival from the
// very frame the arrow appears.
TEST_F(Indicators, ThePortraitCameraFacesTheRivalWhileTheArrowShows) {
    auto* portrait = world.CreateGameObject("PortraitCamera")->AddComponent<Camera>();
    portrait->targetTexture = "portrait";
    indicator->portraitCamera = portrait;
    rival->transform().SetRotation(Quaternion::Euler({0, 90, 0})); // facing +x
    world.Step(kDt);                                               // its first frame draws once anyway
    struct Case {
        const char* what;
        Vector3 rival;
        bool shown;
    };
    const Case cases[] = {
        {"on screen", {0, 0, 30}, false},
        {"off the left edge", {-200, 0, 30}, true},
        {"further off", {-220, 5, 40}, true},
        {"back on screen", {1, 0, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceRival(c.rival);
        portrait->ClearRenderRequest();
        world.Step(kDt);
        ASSERT_EQ(ArrowShown(), c.shown);
        EXPECT_EQ(portrait->renderRequested(), c.shown);
        if (!c.shown) continue;
        const Vector3 head = c.rival + Vector3{0, 1.3f, 0};
        const Vector3 eye = portrait->transform().position();
        EXPECT_NEAR(Vector3::Distance(eye, head + Vector3{2.4f, 0.3f, 0}), 0, 1e-3f);
        EXPECT_NEAR(Vector3::Distance(portrait->transform().forward(), (head - eye).normalized()), 0, 1e-4f);
    }
}

TEST_F(Indicators, ARivalExactlyOnTheBorderHasNoArrow) {
    for (float sx : {0.0f, 1080.0f}) {
        SCOPED_TRACE(sx);
        Vector3 onBorder = cam->ScreenToWorldPoint({sx, 960, 20});
        ASSERT_EQ(cam->WorldToScreenPoint(onBorder).x, sx)
            << "the projection does not land exactly on the border";
        PlaceRival(onBorder);
        world.Step(kDt);
        EXPECT_FALSE(ArrowShown());
        // Just beyond it, the arrow shows.
        PlaceRival(onBorder + Vector3{sx == 0 ? -0.01f : 0.01f, 0, 0});
        world.Step(kDt);
        EXPECT_TRUE(ArrowShown());
    }
}

TEST_F(Indicators, BehindTheCameraTheArrowIsMirroredAndTurnedOrHiddenInsideTheScreen) {
    PlaceRival({0, 0, -10}); // right behind: its projection falls inside the screen
    world.Step(kDt);
    EXPECT_FALSE(ArrowShown());

    PlaceRival({30, 0, -10}); // behind and to the right: projected off the left edge
    world.Step(kDt);
    EXPECT_TRUE(ArrowShown());
    // Mirrored through the screen centre: from the left border to the right one.
    EXPECT_NEAR(ArrowAt().x, 1080, 1e-2f);
    EXPECT_NEAR(ArrowAt().y, 960, 1e-2f);
    // The projection points left (180 degrees); turned by a further 180 it points right, at the rival.
    float a = ArrowAngle();
    EXPECT_TRUE(a < 0.01f || a > 359.99f) << a;
}

TEST_F(Indicators, ProgressIsUpdatedWhileHiddenAndFullAboveTheGoal) {
    PlaceRival({0, 0, 30});
    rivalStats->score = 30;
    rivalTruck->currentScore = 20;
    world.Step(kDt);
    EXPECT_FALSE(ArrowShown());
    EXPECT_FLOAT_EQ(indicator->progressImg->fillAmount, 0.5f);
    EXPECT_EQ(indicator->progressImg->color, Color(0.5f, 0.5f, 0, 1));

    rivalTruck->currentScore = 95;
    world.Step(kDt);
    EXPECT_FLOAT_EQ(indicator->progressImg->fillAmount, 1.0f);
    EXPECT_EQ(indicator->progressImg->color, indicator->warnColor);
}

TEST_F(Indicators, TheExclamationMarkPulsesAndShowsOnlyWhileChasingOffScreen) {
    PlaceRival({-200, 0, 30});
    ai->isPlayerChase = true;
    Transform& mark = indicator->exclamationMarkTrans->transform();
    mark.SetLocalScale({1, 1, 0.7f});
    // Frames of 1/8 s: grow to 1.5 in half a second, shrink to 1 in the next, then a new cycle.
    const float expected[] = {1.125f, 1.25f, 1.375f, 1.5f, 1.375f, 1.25f, 1.125f, 1.0f, 1.0f, 1.125f};
    for (size_t i = 0; i < std::size(expected); ++i) {
        world.Step(kDt);
        EXPECT_FLOAT_EQ(mark.localScale().x, expected[i]) << "frame " << i + 1;
        EXPECT_FLOAT_EQ(mark.localScale().y, expected[i]);
        EXPECT_FLOAT_EQ(mark.localScale().z, 0.7f);
    }
    EXPECT_TRUE(indicator->exclamationMark->enabled());

    ai->isPlayerChase = false;
    world.Step(kDt);
    EXPECT_FALSE(indicator->exclamationMark->enabled());
    EXPECT_TRUE(ArrowShown());

    ai->isPlayerChase = true;
    PlaceRival({0, 0, 30}); // chasing, but on screen
    world.Step(kDt);
    EXPECT_FALSE(indicator->exclamationMark->enabled());
}

TEST_F(Indicators, AtTheEndOfTheStageEverythingButTheBarBackgroundDisappearsInTheFirstFrame) {
    PlaceRival({-200, 0, 30});
    playerStats->score = 10;
    player->transform().SetPosition({0, 0, -30}); // carrying a stack near the trucks
    playerTruck->transform().SetPosition({5, 0, -30});
    playerStats->itemStack = 1;
    world.Step(kDt);
    ASSERT_TRUE(ArrowShown());
    ASSERT_TRUE(playerBar->progressImg->enabled());
    ASSERT_TRUE(playerBar->backgroundImg->enabled());
    EXPECT_FLOAT_EQ(playerBar->ratio, 0.1f);
    ASSERT_TRUE(parking->img->enabled());

    gm->SetState(GameState::End);
    world.Step(kDt);
    EXPECT_TRUE(AllIndicatorImagesOff());
    EXPECT_FALSE(indicator->isEnable);
    EXPECT_FALSE(playerBar->progressImg->enabled());
    EXPECT_TRUE(playerBar->backgroundImg->enabled());
    EXPECT_FALSE(parking->img->enabled());
}

TEST_F(Indicators, ThePlayerBarBackgroundWaitsForTheFirstProgress) {
    world.Step(kDt);
    EXPECT_TRUE(playerBar->progressImg->enabled());
    EXPECT_FALSE(playerBar->backgroundImg->enabled());
    EXPECT_FLOAT_EQ(playerBar->progressImg->fillAmount, 0);
    playerTruck->currentScore = 150;
    world.Step(kDt);
    EXPECT_TRUE(playerBar->backgroundImg->enabled());
    EXPECT_FLOAT_EQ(playerBar->progressImg->fillAmount, 1);
    playerTruck->currentScore = 0;
    world.Step(kDt);
    EXPECT_TRUE(playerBar->backgroundImg->enabled()); // never hidden again
}

// The parking arrow needs all three: south of z = -28, more than 1 from the truck, and a stack.
TEST_F(Indicators, TheParkingArrowsThreeConditionsAtTheirExactLimits) {
    struct Case {
        const char* name;
        float z;
        float truckDx;
        int stack;
        bool shown;
    };
    const Case cases[] = {
        {"all three hold", -30, 3, 1, true},
        {"z exactly -28", -28, 3, 1, false},
        {"z just south of -28", std::nextafter(-28.0f, -100.0f), 3, 1, true},
        {"exactly 1 from the truck", -30, 1, 1, false},
        {"just over 1 from the truck", -30, std::nextafter(1.0f, 2.0f), 1, true},
        {"empty hands", -30, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->transform().SetPosition({0, 0, c.z});
        playerTruck->transform().SetPosition({c.truckDx, 0, c.z});
        playerStats->itemStack = c.stack;
        world.Step(kDt);
        EXPECT_EQ(parking->img->enabled(), c.shown);
    }
}

TEST_F(Indicators, TheParkingArrowTurnsTowardTheTruck) {
    player->transform().SetPosition({0, 0, 10});
    playerTruck->transform().SetPosition({0, 3, 10}); // straight up on the screen
    world.Step(kDt);
    EXPECT_NEAR(parking->trans->transform().eulerAngles().z, 90, 0.01f);
    // Behind the camera the projection is mirrored (it points down); the further half turn points the
    // arrow up again, toward the truck.
    playerTruck->transform().SetPosition({0, 3, -10});
    ASSERT_LT(cam->WorldToScreenPoint(playerTruck->transform().position()).y, 960);
    world.Step(kDt);
    EXPECT_NEAR(parking->trans->transform().eulerAngles().z, 90, 0.01f);
}

TEST_F(Indicators, TheSampleArrowsShowOffScreenOnlyAndIgnoreTheCamerasBack) {
    auto* sample = world.CreateGameObject("Sample")->AddComponent<ThreeToTwoExample>();
    sample->player3 = player;
    sample->red3 = rival;
    GameObject* red = world.CreateGameObject("Red");
    sample->indicateRed = red->AddComponent<RectTransform>();

    PlaceRival({-200, 0, 30});
    world.Step(kDt);
    EXPECT_TRUE(red->activeSelf());
    EXPECT_NEAR(red->transform().position().x, 0, 1e-3f);
    EXPECT_NEAR(red->transform().eulerAngles().z, 180, 0.01f);

    PlaceRival({0, 0, 30});
    world.Step(kDt);
    EXPECT_FALSE(red->activeSelf());

    PlaceRival({30, 0, -10}); // behind and to the right: projected off the left edge, not mirrored
    world.Step(kDt);
    EXPECT_TRUE(red->activeSelf());
    EXPECT_NEAR(red->transform().position().x, 0, 1e-3f);
}

// Two rivals at one place off the left edge and one above the panels, through the frame loop: the
// layout moves the arrows apart and below the panels after the arrows have placed themselves.
TEST_F(Indicators, TheLayoutKeepsArrowsOffThePanelsAndApart) {
    GameObject* rival2 = world.CreateGameObject("Rival2");
    rival2->AddComponent<CharacterStats>();
    auto* ai2 = rival2->AddComponent<AiBehaviour>();
    ai2->SetEnabled(false);
    GameObject* arrow2 = world.CreateGameObject("Arrow2");
    auto* second = arrow2->AddComponent<Indicator_AI>();
    second->player = player;
    second->trans = arrow2->AddComponent<RectTransform>();
    second->indicateImg = arrow2->AddComponent<Image>();
    second->Init(ai2);

    GameObject* panel = world.CreateGameObject("Panel");
    auto* panelRect = panel->AddComponent<RectTransform>();
    panelRect->sizeDelta = {1080, 300};
    panel->transform().SetPosition({540, 1770, 0}); // the top 300 pixels of the screen
    auto* layout = world.CreateGameObject("Layout")->AddComponent<IndicatorLayout>();
    layout->arrows = {indicator->indicateImg, second->indicateImg};
    layout->keepClear = {panelRect};
    layout->spacing = 150;
    layout->topMargin = 80;

    PlaceRival({-200, 0, 30});
    rival2->transform().SetPosition({-200, 0, 30});
    world.Step(kDt);
    ASSERT_TRUE(ArrowShown() && second->isEnable);
    const Vector3 a = ArrowAt(), b = second->trans->transform().position();
    EXPECT_NEAR(a.x, 0, 1e-3f);
    EXPECT_NEAR(b.x, 0, 1e-3f);
    EXPECT_NEAR(std::fabs(a.y - b.y), 150, 0.1f);
    EXPECT_NEAR(ArrowAngle(), 180, 0.01f); // still pointing at the rival

    rival2->transform().SetPosition({0, 0, 30}); // on screen: its arrow hides and leaves the first alone
    PlaceRival({0, 400, 30});                    // far above: the border point is under the panel
    world.Step(kDt);
    EXPECT_FALSE(second->isEnable);
    EXPECT_NEAR(ArrowAt().x, 540, 0.01f);
    EXPECT_NEAR(ArrowAt().y, 1620 - 80, 0.01f);
    EXPECT_NEAR(ArrowAngle(), 90, 0.01f);

    // The arrow keeps below the panel as the panel changes from frame to frame: its size, its place, the
    // place of what holds it.
    GameObject* holder = world.CreateGameObject("Holder");
    panel->transform().SetParent(&holder->transform(), true);
    struct Change {
        const char* what;
        std::function<void()> make;
        float bottom; // the panel's lower edge afterwards
    };
    const Change changes[] = {
        {"nothing", [] {}, 1620},
        {"taller",
         [&] {
             panelRect->sizeDelta = {1080, 500};
         },
         1520},
        {"moved up",
         [&] {
             panel->transform().SetPosition({540, 1870, 0});
         },
         1620},
        {"its holder moved down",
         [&] {
             holder->transform().SetPosition({0, -200, 0});
         },
         1420},
        {"its holder scaled",
         [&] {
             holder->transform().SetLocalScale({1, 1.25f, 1});
         },
         1825},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        world.Step(kDt);
        Vector3 corners[4];
        panelRect->GetWorldCorners(corners);
        ASSERT_NEAR(corners[0].y, c.bottom, 0.01f) << "the case does not move the panel as meant";
        EXPECT_NEAR(ArrowAt().y, std::max(c.bottom - 80, 960.0f), 0.01f);
    }
}

TEST_F(Indicators, TheWayHomeShowsWhileTheTruckIsOffScreenInFullWhenAWorthyStackIsCarried) {
    GameObject* home = world.CreateGameObject("Home");
    auto* way = home->AddComponent<TruckIndicator>();
    way->player = playerStats;
    way->trans = home->AddComponent<RectTransform>();
    way->img = home->AddComponent<Image>();
    playerTruck->bodyColor = Color::Hex(0x56B4E9);
    playerTruck->transform().SetPosition({-200, 0, 30}); // off the left edge

    // Empty hands: the truck can still be found, by a smaller, fainter marker on the border.
    world.Step(kDt);
    EXPECT_TRUE(way->shown()) << "the truck is off screen";
    EXPECT_FALSE(way->urgent()) << "empty hands";
    EXPECT_TRUE(way->img->enabled());
    EXPECT_NEAR(way->img->color.a, way->calmAlpha, 1e-4f);
    EXPECT_NEAR(way->trans->transform().localScale().x, way->calmScale, 1e-4f);
    EXPECT_NEAR(way->trans->transform().position().x, 0, 1e-3f);
    EXPECT_NEAR(way->trans->transform().eulerAngles().z, 180, 0.01f);

    playerStats->itemStack = 2;
    playerStats->score = 30; // 30 % of the goal
    playerStats->money = 100;
    world.Step(kDt);
    EXPECT_TRUE(way->shown());
    EXPECT_TRUE(way->urgent());
    EXPECT_TRUE(way->img->enabled());
    EXPECT_EQ(way->img->color, Color::Hex(0x56B4E9));
    EXPECT_NEAR(way->trans->transform().localScale().x, 1, 1e-4f);
    EXPECT_NEAR(way->trans->transform().position().x, 0, 1e-3f);
    EXPECT_NEAR(way->trans->transform().eulerAngles().z, 180, 0.01f);

    playerTruck->transform().SetPosition({0, 0, 30}); // in view: the truck shows itself
    world.Step(kDt);
    EXPECT_FALSE(way->shown());

    playerTruck->transform().SetPosition({-200, 0, 30});
    gm->SetState(GameState::End);
    world.Step(kDt);
    EXPECT_FALSE(way->shown());
}

} // namespace
} // namespace gametest
