/*
 * Checks the window manager's switching, the timing of the fades and the order of the tutorial's
 * pages. The set-up registers seven counting windows by index but leaves Init to the test that
 * needs it; the fade and tutorial tests build their own objects and share only the world.
 */
#include "engine/ui/graphic.h"
#include "game/flow/game_fixture.h"
#include "game/ui/fade_in_out.h"
#include "game/ui/tutorial.h"

using namespace gametest;

namespace {
// A window that counts its opens and closes.
struct CountingWindow : GenericWindow {
    int opens = 0, closes = 0;
    void Open() override {
        GenericWindow::Open();
        opens++;
    }
    void Close() override {
        GenericWindow::Close();
        closes++;
    }
};
} // namespace

class WindowsTest : public GameTest {
protected:
    WindowManager* wm = nullptr;
    // In the same order as the manager's list, so an index here matches the window's number there:
    // SkinStorage is 4 and RewardPopUp is 1.
    std::vector<CountingWindow*> w;
    void SetUp() override {
        wm = world.CreateGameObject("Windows")->AddComponent<WindowManager>();
        for (int i = 0; i < 7; ++i) {
            GameObject* o = world.CreateGameObject("W" + std::to_string(i));
            w.push_back(o->AddComponent<CountingWindow>());
            wm->windows.emplace_back(w.back());
        }
    }
};

TEST_F(WindowsTest, OpenSwitchesPopupsStayOnTopAndReopeningCloses) {
    // Init leaves window 3 as the only active one, which the first Open below has to hide.
    wm->Init();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w[i]->gameObject().activeSelf(), i == 3) << i;
    wm->Open(Windows::SkinStorage);
    EXPECT_FALSE(w[3]->gameObject().activeSelf());
    EXPECT_TRUE(w[4]->gameObject().activeSelf());
    wm->Open(Windows::SkinStorage); // the current window again: closed and reopened
    // The window is active before and after, so only the counts show the reopening: one open from
    // the first call, then one close and a second open.
    EXPECT_EQ(w[4]->closes, 1);
    EXPECT_EQ(w[4]->opens, 2);
    EXPECT_TRUE(w[4]->gameObject().activeSelf());
    wm->PopupWindow(Windows::RewardPopUp);
    EXPECT_TRUE(wm->isAddtiveOpen);
    EXPECT_TRUE(w[1]->gameObject().activeSelf());
    EXPECT_TRUE(w[4]->gameObject().activeSelf()); // still visible underneath
    w[1]->Close();
    // The popup was closed directly, not through the manager, and the window beneath it is still
    // the current one.
    EXPECT_EQ(wm->currentWindow(), Windows::SkinStorage);
}

TEST_F(WindowsTest, FadesTakeHalfASecondAndTheFadeInHidesItself) {
    GameObject* fo = world.CreateGameObject("Fade");
    auto* img = fo->AddComponent<Image>();
    auto* fade = fo->AddComponent<FadeInOut>();
    fade->img = img;
    // Starts hidden, so FadeOut has to activate the object itself.
    fo->SetActive(false);

    fade->FadeOut();
    EXPECT_TRUE(fo->activeSelf());
    EXPECT_FALSE(fade->fadeEnd);
    int frames = 0;
    // The limit of 100 frames keeps a fade that never ends from hanging the test; half a second at
    // 60 frames a second is 30.
    while (!fade->fadeEnd && frames < 100) {
        world.Step(1.0f / 60);
        frames++;
    }
    EXPECT_NEAR(frames, 30, 1);    // about 0.5 s
    EXPECT_TRUE(fo->activeSelf()); // a fade-out stays black
    EXPECT_TRUE(img->color == Color::black());

    // Has to clear fadeEnd at once: left true from the fade-out, it would end the loop below at 0
    // frames.
    fade->FadeIn();
    frames = 0;
    while (!fade->fadeEnd && frames < 100) {
        world.Step(1.0f / 60);
        frames++;
    }
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_FALSE(fo->activeSelf());
    EXPECT_NEAR(img->color.a, 0.0f, 1e-5f);
}

TEST_F(WindowsTest, TheTutorialPagesInOrder) {
    GameObject* to = world.CreateGameObject("Tutorial");
    GameObject* p1 = world.CreateGameObject("Page1", &to->transform());
    GameObject* p2 = world.CreateGameObject("Page2", &to->transform());
    p1->SetActive(false);
    p2->SetActive(false);
    to->SetActive(false);
    auto* t = to->AddComponent<Tutorial>();
    t->Image1 = p1;
    t->Image2 = p2;
    t->Open1();
    EXPECT_TRUE(to->activeSelf() && p1->activeSelf() && !p2->activeSelf());
    t->Open2();
    EXPECT_TRUE(!p1->activeSelf() && p2->activeSelf());
    t->CloseTutorial();
    // activeSelf reads an object's own flag, not its parent's, so hiding the root alone would not
    // do: the second page must be switched off as well.
    EXPECT_TRUE(!to->activeSelf() && !p1->activeSelf() && !p2->activeSelf());
    EXPECT_TRUE(t->isDone);
}
