// The main screen: swipe to play, the storage badges, the settings toggles, and the small animations
// (the pulse of the x3 button, the turning image).
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/input/multi_touch.h"
#include "game/ui/main_windows.h"
#include "game/ui/pop_up_button.h"
#include "game/ui/rotate_image.h"
#include "game/ui/storage_button_group.h"
#include "game/ui/toggle_script.h"
#include "screens_fixture.h"

namespace gametest {
namespace {

class MainScreen : public Screens {
protected:
    // The gesture reader reports a finished swipe for one frame.
    void SwipeOneFrame(Vector2 travel) {
        Ref<MultiTouch> mt = Get<MultiTouch>("Main Camera");
        ASSERT_TRUE(mt);
        mt->swipe = travel;
        world.Step(kDt);
        if (mt) mt->swipe = {}; // gone when the swipe loaded a stage
    }
};

TEST_F(MainScreen, ARightSwipeStartsTheCurrentStageALeftOneDoesNot) {
    LoadMain(SaveData{.openStage = 2, .diamond = 7});
    EXPECT_TRUE(Shown("Canvas/Main"));
    EXPECT_EQ(TextOf("Canvas/Main/Diamonds"), "7");
    EXPECT_EQ(TextOf("Canvas/Main/Stage"), "Stage 2"); // the stage the swipe starts

    SwipeOneFrame({-300, 0});
    SwipeOneFrame({0, 400});
    EXPECT_FALSE(GameManager::isStage);
    EXPECT_EQ(Scenes(), kMainScreen);

    SwipeOneFrame({300, -20});
    EXPECT_TRUE(GameManager::isStage);
    EXPECT_EQ(Scenes(), kNextStage2) << Errors();
}

TEST_F(MainScreen, ASwipeInsideAStorageDoesNotStartAStage) {
    LoadMain();
    gm()->main->OpenSkinStorage();
    EXPECT_TRUE(Shown("Canvas/SkinStorage"));
    EXPECT_FALSE(Shown("Canvas/Main"));
    SwipeOneFrame({500, 0});
    EXPECT_FALSE(GameManager::isStage);
    EXPECT_EQ(Scenes(), kMainScreen);

    // Back on the main window the swipe works again.
    WindowManager::Instance()->Open(Windows::Main);
    SwipeOneFrame({500, 0});
    EXPECT_TRUE(GameManager::isStage);
}

TEST_F(MainScreen, OpeningAStorageClearsItsBadgeAndTheNextSaveStoresThat) {
    LoadMain(SaveData{.isNewSkin = true, .isNewCarSkin = true});
    auto* skinBadge = Get<Image>("Canvas/Main/SkinButton/Badge");
    auto* carBadge = Get<Image>("Canvas/Main/CarButton/Badge");
    EXPECT_TRUE(skinBadge->enabled());
    EXPECT_TRUE(carBadge->enabled());

    gm()->main->OpenCarSkinStorage();
    EXPECT_TRUE(Shown("Canvas/CarSkinStorage"));
    EXPECT_FALSE(carBadge->enabled());
    EXPECT_TRUE(skinBadge->enabled());
    gm()->SaveData();
    auto saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isNewSkin);
    EXPECT_FALSE(saved->isNewCarSkin);
}

TEST_F(MainScreen, TheStoragesBackButtonReturnsToTheMainScreenAndSaves) {
    LoadMain(SaveData{.diamond = 55});
    gm()->main->OpenSkinStorage();
    auto* storage = Get<StorageButtonGroup>("Canvas/SkinStorage");
    ASSERT_NE(storage, nullptr);
    SaveSystem::FinishSaves(world); // no save of the set-up lands after the file is gone
    std::filesystem::remove(SaveSystem::Path(world));
    storage->Back();
    EXPECT_TRUE(Logged("백"));
    EXPECT_TRUE(Shown("Canvas/Main"));
    EXPECT_FALSE(Shown("Canvas/SkinStorage"));
    ASSERT_TRUE(Saved());
    EXPECT_EQ(Saved()->diamond, 55);
}

// The toggles show the loaded settings, and the first tap flips each setting.
TEST_F(MainScreen, TogglesFollowTheLoadedSettingsSoTheFirstTapFlipsThem) {
    struct Case {
        bool mute, noVibrate;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "mute " << c.mute << ", no vibration " << c.noVibrate);
        LoadMain(SaveData{.isMute = c.mute, .nonVibrate = c.noVibrate});
        auto* sound = Get<Toggle>("Canvas/Main/SoundToggle");
        auto* vibrate = Get<Toggle>("Canvas/Main/VibrateToggle");
        EXPECT_EQ(sound->isOn, c.mute);
        EXPECT_EQ(vibrate->isOn, c.noVibrate);
        EXPECT_EQ(Get<ToggleScript>("Canvas/Main/SoundToggle")->showsChecked, c.mute);

        sound->Click();
        vibrate->Click();
        SoundManager* sm = SoundManager::Instance();
        EXPECT_EQ(sm->isMute, !c.mute);
        EXPECT_EQ(sm->noVibrate, !c.noVibrate);
        EXPECT_EQ(sound->isOn, !c.mute);
        EXPECT_EQ(Get<ToggleScript>("Canvas/Main/VibrateToggle")->showsChecked, !c.noVibrate);
        EXPECT_TRUE(Logged(c.mute ? "해제" : "체크"));
        gm()->SaveData();
        EXPECT_EQ(Saved()->isMute, !c.mute);
    }
}

// A tapped toggle is saved at once: the next start (a new "Game" reading the file) has it, with nothing
// else of the progress changed.
TEST_F(MainScreen, AToggledSettingSurvivesARestart) {
    struct Case {
        const char* toggle;
        bool SaveData::*setting;
    };
    for (Case c : {Case{"Canvas/Main/SoundToggle", &SaveData::isMute},
                   Case{"Canvas/Main/VibrateToggle", &SaveData::nonVibrate}}) {
        SCOPED_TRACE(c.toggle);
        const SaveData before{.openStage = 4, .diamond = 321, .tutorialDone = true};
        LoadMain(before);
        Get<Toggle>(c.toggle)->Click();
        auto saved = Saved();
        ASSERT_TRUE(saved);
        SaveData want = before;
        want.*c.setting = true;
        EXPECT_EQ(*saved, want);

        LoadMain(); // the game starts again from the file
        SoundManager* sm = SoundManager::Instance();
        EXPECT_EQ(sm->isMute, want.isMute);
        EXPECT_EQ(sm->noVibrate, want.nonVibrate);
        EXPECT_TRUE(Get<Toggle>(c.toggle)->isOn);
        // Flipped back, the setting is saved off again.
        Get<Toggle>(c.toggle)->Click();
        EXPECT_EQ(*Saved(), before);
    }
}

TEST_F(MainScreen, ChangeImageSwapsTheToggleSprite) {
    GameObject* o = world.CreateGameObject("Toggle");
    o->AddComponent<RectTransform>();
    auto* img = o->AddComponent<Image>();
    auto* toggle = o->AddComponent<Toggle>();
    auto* ts = o->AddComponent<ToggleScript>();
    Sprite on, off;
    ts->checkedImg = &on;
    ts->originalImg = &off;
    ts->toggle = toggle;
    ts->ChangeImage(true);
    EXPECT_EQ(img->sprite, &on);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(Logged("체크"));
    ts->ChangeImage(false);
    EXPECT_EQ(img->sprite, &off);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_TRUE(Logged("해제"));
}

TEST_F(MainScreen, TheStageChoiceOperationsDoNothing) {
    LoadMain(SaveData{.openStage = 3, .isNewSkin = true, .diamond = 12});
    MainWindows* m = gm()->main.get();
    const std::string before = TextOf("Canvas/Main/Diamonds");
    m->BackStage();
    m->NextStage();
    m->BackFiveStage();
    m->NextFiveStage();
    m->DetermineButtonOnOff();
    m->MakeText();
    EXPECT_EQ(gm()->lastOpenedStage, 3);
    EXPECT_EQ(gm()->Diamond(), 12);
    EXPECT_TRUE(m->characterSkin->haveNewItem);
    EXPECT_EQ(TextOf("Canvas/Main/Diamonds"), before);
    EXPECT_EQ(WindowManager::Instance()->currentWindow(), Windows::Main);
}

class Animations : public GameTest {
protected:
    static constexpr float kStep = 0.125f; // exact in binary, so the timers hit their limits exactly
};

TEST_F(Animations, PulseGrowsForOneCycleShrinksForTheNextAndSnapsBackWhenStopped) {
    GameObject* o = world.CreateGameObject("X3");
    auto* rt = o->AddComponent<RectTransform>();
    auto* pop = o->AddComponent<PopUpButton>();
    pop->popButton = rt;
    pop->cycle = 0.5f;
    pop->SetIsActivatePopup(true);
    // Scale after each frame of 1/8 s: up to 1.2 at half a second, down to 1.0 at one second.
    const float expected[] = {1.05f, 1.1f, 1.15f, 1.2f, 1.2f, 1.15f, 1.1f, 1.05f, 1.0f, 1.0f, 1.05f};
    for (size_t i = 0; i < std::size(expected); ++i) {
        world.Step(kStep);
        EXPECT_NEAR(rt->transform().localScale().x, expected[i], 1e-5f) << "frame " << i + 1;
        EXPECT_EQ(rt->transform().localScale().x, rt->transform().localScale().z);
    }
    pop->SetIsActivatePopup(false);
    EXPECT_EQ(rt->transform().localScale(), (Vector3{1, 1, 1}));
    world.Step(kStep);
    EXPECT_EQ(rt->transform().localScale(), (Vector3{1, 1, 1}));
    // Started again, it goes on from where it stopped (0.125 s into a grow).
    pop->SetIsActivatePopup(true);
    world.Step(kStep);
    EXPECT_NEAR(rt->transform().localScale().x, 1.1f, 1e-5f);
}

TEST_F(Animations, RotateImageTurnsAFullCircleEachWayInTurn) {
    GameObject* o = world.CreateGameObject("Hint");
    auto* rt = o->AddComponent<RectTransform>();
    o->SetActive(false);
    auto* rot = o->AddComponent<RotateImage>();
    rot->rotGo = rt;
    rot->rotPerSecond = 90;
    o->SetActive(true);
    auto z = [&] { return rt->transform().eulerAngles().z; };
    for (int i = 0; i < 8; ++i)
        world.Step(kStep);
    EXPECT_NEAR(z(), 270, 0.01f); // a quarter turn clockwise after one second
    for (int i = 8; i < 32; ++i)
        world.Step(kStep);
    EXPECT_FALSE(rot->isLeftTurnNow()); // exactly 4 s: still the first sweep
    EXPECT_NEAR(std::fmod(z() + 360.0f, 360.0f), 0, 0.05f);
    world.Step(kStep); // past 4 s: the direction flips
    EXPECT_TRUE(rot->isLeftTurnNow());
    EXPECT_NEAR(z(), 11.25f, 0.05f);
    for (int i = 33; i < 40; ++i)
        world.Step(kStep);
    EXPECT_NEAR(z(), 90, 0.05f);
}

} // namespace
} // namespace gametest
