// The game's own "Game" scene: every screen is wired to its labels, buttons and indicator parts, and
// every label is large enough to read on a phone.
#include "engine/render/camera.h"
#include "engine/ui/selectable.h"
#include "game/audio/sound_manager.h"
#include "game/ui/in_game_window.h"
#include "game/ui/indicator_player.h"
#include "game/ui/main_windows.h"
#include "game/ui/parking_indicator.h"
#include "game/ui/result_windows.h"
#include "game/ui/storage_button_group.h"
#include "game/ui/toggle_script.h"
#include "screens_fixture.h"

namespace gametest {
namespace {

class GameScene : public GameTest {
protected:
    void SetUp() override {
        world.SetContentDir(HT_CONTENT_DIR);
        ASSERT_TRUE(world.LoadSceneNow("Game")) << Errors();
    }
    template <class T>
    T* One() {
        T* t = world.FindObjectOfType<T>(true);
        EXPECT_NE(t, nullptr) << "no " << typeid(T).name();
        return t;
    }
};

TEST_F(GameScene, EveryScreenIsWired) {
    if (auto* w = One<Win1Window>()) {
        EXPECT_TRUE(w->pop && w->diamondTxt && w->rewardTxt && w->reward && w->rewardBut);
    }
    if (auto* d = One<DeafeatWindow>()) {
        EXPECT_TRUE(d->diamondTxt);
    }
    if (auto* m = One<MainWindows>()) {
        EXPECT_TRUE(m->diamondTxt && m->characterSkin && m->carSkin);
        EXPECT_TRUE(m->characterSkin->img && m->carSkin->img);
    }
    for (StorageButtonGroup* s : world.FindObjectsOfType<StorageButtonGroup>(true))
        EXPECT_TRUE(s->diamondTxt) << s->gameObject().name;
    if (auto* sm = One<SoundManager>()) {
        for (ToggleScript* t : {sm->soundToggle.get(), sm->vibrateToggle.get()}) {
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(t->toggle && t->toggle->image() && t->originalImg && t->checkedImg)
                << t->gameObject().name;
        }
    }
    if (auto* g = One<InGameWindow>()) {
        EXPECT_TRUE(g->moneyText && g->playerStats);
        ASSERT_EQ(g->indicators.size(), 3u);
        for (auto& i : g->indicators) {
            ASSERT_TRUE(i);
            EXPECT_TRUE(i->player && i->trans && i->progressTrans && i->characterPrefabTrans &&
                        i->exclamationMarkTrans && i->indicateImg && i->progressImg && i->characterImg &&
                        i->characterPrefabImg && i->exclamationMark && i->portraitCamera)
                << i->gameObject().name;
            if (i->portraitCamera) {
                EXPECT_TRUE(i->portraitCamera->rendersToTexture());
            }
            if (i->progressImg) {
                EXPECT_EQ(i->progressImg->type, ImageType::Filled);
            }
        }
    }
    if (auto* p = One<Indicator_Player>()) {
        EXPECT_TRUE(p->player && p->backgroundImg && p->progressImg && p->progressTrans);
    }
    if (auto* p = One<ParkingIndicator>()) {
        EXPECT_TRUE(p->player && p->playerStats && p->img && p->trans);
    }
}

TEST_F(GameScene, EveryLabelIsAtLeastFortyReferencePixels) {
    int labels = 0;
    for (Text* t : world.FindObjectsOfType<Text>(true)) {
        ++labels;
        EXPECT_GE(t->fontSize, 40) << t->gameObject().name << " \"" << t->text << "\"";
    }
    EXPECT_GT(labels, 10);
}

// The in-play images must not take touches: the joystick starts wherever the finger lands.
TEST_F(GameScene, TheInPlayScreenTakesNoTouches) {
    InGameWindow* g = One<InGameWindow>();
    ASSERT_NE(g, nullptr);
    std::vector<Graphic*> graphics;
    for (Graphic* gr : world.FindObjectsOfType<Graphic>(true))
        for (Transform* t = &gr->transform(); t; t = t->parent())
            if (t == &g->transform()) {
                graphics.push_back(gr);
                break;
            }
    EXPECT_GT(graphics.size(), 10u);
    for (Graphic* gr : graphics)
        EXPECT_FALSE(gr->raycastTarget) << gr->gameObject().name;
}

} // namespace
} // namespace gametest
