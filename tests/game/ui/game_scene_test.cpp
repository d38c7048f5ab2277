// The game's own "Game" scene: every screen is wired to its labels, buttons and indicator parts, and
// every label is large enough to read on a phone.
#include "engine/render/camera.h"
#include "engine/ui/selectable.h"
#include "game/audio/sound_manager.h"
#include "game/ui/hud_feedback.h"
#include "game/ui/in_game_window.h"
#include "game/ui/indicator_layout.h"
#include "game/ui/indicator_player.h"
#include "game/ui/main_windows.h"
#include "game/ui/parking_indicator.h"
#include "game/ui/result_windows.h"
#include "game/ui/score_board.h"
#include "game/ui/storage_button_group.h"
#include "game/ui/toggle_script.h"
#include "game/ui/truck_indicator.h"
#include "screens_fixture.h"

#include <cmath>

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
        EXPECT_TRUE(m->diamondTxt && m->characterSkin && m->carSkin && m->stageTxt);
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
    if (auto* b = One<ScoreBoard>()) {
        EXPECT_TRUE(b->player && b->root && b->goalText && b->playerChip && b->carriedText &&
                    b->carriedGroup && b->playerBar);
        ASSERT_EQ(b->rivalChips.size(), 3u);
        for (auto& c : b->rivalChips) {
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->swatch && c->scoreText) << c->gameObject().name;
        }
        EXPECT_TRUE(b->playerChip && b->playerChip->swatch && b->playerChip->scoreText &&
                    b->playerChip->fill);
    }
    if (auto* h = One<TruckIndicator>()) {
        EXPECT_TRUE(h->player && h->trans && h->img && h->icon && h->frame);
    }
    if (auto* l = One<IndicatorLayout>()) {
        EXPECT_EQ(l->arrows.size(), 4u); // three rivals and the way home
        for (auto& a : l->arrows)
            EXPECT_TRUE(a);
        EXPECT_FALSE(l->keepClear.empty());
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

// The in-play images must not take touches: the joystick starts wherever the finger lands. The one
// exception is the small pause button in the top corner.
TEST_F(GameScene, TheInPlayScreenTakesNoTouchesButThePauseButtons) {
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
    for (Graphic* gr : graphics) {
        const Selectable* button = gr->GetComponentInParent<Selectable>(true);
        if (button && button->gameObject().name == "PauseButton") continue;
        EXPECT_FALSE(gr->raycastTarget) << gr->gameObject().name;
    }
}

namespace {
double Linear(float c) {
    return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(Color c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}
double Contrast(Color a, Color b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// The label stands on a backing of its own (the nearest image among its ancestors) with 4.5:1 contrast,
// whatever the town shows through a see-through backing.
void ExpectContrastingBacking(const Text& t) {
    const Image* back = nullptr;
    for (Transform* p = t.transform().parent(); p && !back; p = p->parent())
        if (Image* i = p->gameObject().GetComponent<Image>(); i && i->color.a > 0) back = i;
    ASSERT_NE(back, nullptr) << "no backing";
    for (Color behind : {Color::white(), Color::black()}) {
        const Color shown = Color::Lerp(behind, back->color, back->color.a);
        EXPECT_GE(Contrast(t.color, shown), 4.5) << back->gameObject().name;
    }
}
} // namespace

// Every label of the in-play screen stands on a backing of its own (the nearest image among its
// ancestors) with 4.5:1 contrast, whatever the town shows through a see-through backing.
TEST_F(GameScene, InPlayLabelsHaveAContrastingBacking) {
    InGameWindow* g = One<InGameWindow>();
    ASSERT_NE(g, nullptr);
    int checked = 0;
    for (Text* t : g->gameObject().GetComponentsInChildren<Text>(true)) {
        SCOPED_TRACE(t->gameObject().name + " \"" + t->text + "\"");
        ExpectContrastingBacking(*t);
        ++checked;
    }
    EXPECT_GE(checked, 6);
    // The floating numbers take their colours at run time; their backing is the copied template's.
    auto* fb = g->GetComponent<HudFeedback>();
    ASSERT_TRUE(fb && fb->floatTemplate);
    Image* back = fb->floatTemplate->GetComponent<Image>();
    ASSERT_NE(back, nullptr);
    for (Color c : {fb->moneyColor, fb->itemColor, fb->deliverColor, fb->crushWinColor, fb->crushLoseColor})
        for (Color behind : {Color::white(), Color::black()})
            EXPECT_GE(Contrast(c, Color::Lerp(behind, back->color, back->color.a)), 4.5);
}

// The main screen says which stage a swipe starts, large, bold and on a backing that reads over the town.
TEST_F(GameScene, TheMainScreenShowsTheNextStageReadably) {
    auto* m = One<MainWindows>();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->stageTxt);
    EXPECT_TRUE(m->stageTxt->bold);
    EXPECT_GE(m->stageTxt->fontSize, 40);
    ExpectContrastingBacking(*m->stageTxt);
}

} // namespace
} // namespace gametest
