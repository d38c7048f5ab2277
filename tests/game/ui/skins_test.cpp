// The skin storages, the stage rewards and the new-skin popup, played by the game's own session over
// the real content: slots show their four states, taps buy and select skins, the advertisement opens a
// hidden one, cleared stages reveal theirs one popup at a time, rewards a save missed are caught up at
// load, and a stage starts with the chosen skins on the player and its truck.
#include "engine/anim/animator.h"
#include "engine/input/touch_input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/characters/animation_controller.h"
#include "game/characters/character_stats.h"
#include "game/characters/player_controller.h"
#include "game/flow/game_fixture.h"
#include "game/flow/session_fixture.h"
#include "game/ui/fade_in_out.h"
#include "game/ui/main_script.h"
#include "game/ui/main_windows.h"
#include "game/ui/prefab_image.h"
#include "game/ui/result_windows.h"
#include "game/ui/rotate_image.h"
#include "game/ui/stage_reward.h"
#include "game/ui/storage_button_group.h"
#include "game/world/lift_load.h"
#include "game/world/truck_script.h"

#include <algorithm>
#include <set>

using namespace gametest;

namespace {

// Slot numbers (bits) of the storages, as content/templates/skins/README.md fixes them.
enum CharSlot { Boy, Girl, Worker, Fireman, Doctor, Clerk };
enum CarSlot { Suv, Camaro, E46, Delorean, Ae86, Hummer, Aventador, Rx8, Truck03 };
constexpr int Bit(int i) {
    return 1 << i;
}

class Skins : public SessionTest {
protected:
    Skins() { echoProblems_ = false; } // the tests look for the errors they expect
    // The game from boot to the main screen over this save (the tutorial already seen), as a fresh install.
    void Boot(SaveData save, const char* ads = "viewer=watch,latency=0.1,rewarded=1,interstitial=1") {
        ClearData();
        RunOptions opts = Headless();
        opts.ads = ads;
        save.tutorialDone = true;
        ASSERT_NO_FATAL_FAILURE(StartSession(opts, save));
        ASSERT_TRUE(StepUntil([] { return OnMainScreen() && FadedIn(); }, 15)) << Errors();
    }
    // The fade over a new scene is gone (it takes the touches while it shows).
    static bool FadedIn() {
        WindowManager* wm = WindowManager::Instance();
        return wm && wm->fade && wm->fade->fadeEnd && !wm->fade->gameObject().activeInHierarchy();
    }
    static bool OnMainScreen() {
        GameManager* gm = GameManager::GM();
        WindowManager* wm = WindowManager::Instance();
        return gm && wm && !GameManager::isStage && gm->State() == GameState::Start &&
               wm->currentWindow() == Windows::Main;
    }
    void TapSlot(StorageButtonGroup* s, int i) { Tap(s->buttons[static_cast<size_t>(i)]->button.get()); }
    StorageButtonGroup* OpenStorage(bool cars) {
        MainWindows* m = gm()->main.get();
        Tap((cars ? m->carSkin : m->characterSkin)->GetComponent<engine::Button>());
        StorageButtonGroup* s = cars ? gm()->car.get() : gm()->skin.get();
        Frames(1); // laid out once shown
        EXPECT_TRUE(s->gameObject().activeInHierarchy());
        return s;
    }
    engine::Button* ButtonOf(StorageButtonGroup* s, const char* method) {
        for (engine::Button* b : s->gameObject().GetComponentsInChildren<engine::Button>())
            for (auto& call : b->onClick)
                if (call.method == method) return b;
        return nullptr;
    }
    GameObject* Popup() { return &WindowManager::Instance()->GetWindow(Windows::RewardPopUp)->gameObject(); }
    engine::Button* PopupOK() {
        for (engine::Button* b : Popup()->GetComponentsInChildren<engine::Button>())
            for (auto& call : b->onClick)
                if (call.method == "OK") return b;
        return nullptr;
    }
    std::string TurntableShows() {
        Rotate3DUI* t = world().FindObjectOfType<Rotate3DUI>(true);
        GameObject* m = t ? t->shown() : nullptr;
        return m ? m->name : "";
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (auto& l : lines_)
            n += l.second == text;
        return n;
    }
    int CountContaining(LogLevel level, const std::string& part) const {
        int n = 0;
        for (auto& l : lines_)
            n += l.first == level && l.second.find(part) != std::string::npos;
        return n;
    }
    std::optional<SaveData> Saved() { return SaveSystem::LoadInfo(world()); }
};

TEST(SlotState, FollowsOpenedBoughtAndInUse) {
    struct Case {
        bool opened, bought, inUse;
        SlotState state;
    };
    const Case cases[] = {
        {false, false, false, SlotState::Hidden}, {false, true, false, SlotState::Hidden},
        {false, true, true, SlotState::Hidden},   {false, false, true, SlotState::Hidden},
        {true, false, false, SlotState::ForSale}, {true, false, true, SlotState::ForSale},
        {true, true, false, SlotState::Owned},    {true, true, true, SlotState::InUse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotStateOf(c.opened, c.bought, c.inUse), c.state)
            << c.opened << c.bought << c.inUse << " → " << SlotStateName(c.state);
}

// What a storage says is never drawn under its buttons: every text outside a button keeps clear of
// every button on the screen (the hint under the last row of trucks once ran into FREE SKIN and BUY).
TEST_F(Skins, NoTextOfAStorageRunsUnderItsButtons) {
    Boot(SaveData{.openStage = 1});
    for (bool cars : {false, true}) {
        StorageButtonGroup* s = OpenStorage(cars);
        Frames(1);
        auto screenRect = [](const GameObject& o) {
            Vector3 c[4];
            o.GetComponent<engine::RectTransform>()->GetWorldCorners(c);
            return std::pair{Vector2{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y)},
                             Vector2{std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)}};
        };
        const auto buttons = s->gameObject().GetComponentsInChildren<engine::Button>();
        int texts = 0;
        for (engine::Text* t : s->gameObject().GetComponentsInChildren<engine::Text>()) {
            if (t->GetComponentInParent<engine::Button>() || t->text.empty()) continue;
            ++texts;
            auto [tMin, tMax] = screenRect(t->gameObject());
            for (engine::Button* b : buttons) {
                auto [bMin, bMax] = screenRect(b->gameObject());
                const float w = std::min(tMax.x, bMax.x) - std::max(tMin.x, bMin.x);
                const float h = std::min(tMax.y, bMax.y) - std::max(tMin.y, bMin.y);
                EXPECT_FALSE(w > 0.5f && h > 0.5f)
                    << (cars ? "trucks" : "skins") << ": \"" << t->text << "\" (" << t->gameObject().name
                    << ") runs " << h << " px under the button " << b->gameObject().name;
            }
        }
        EXPECT_GT(texts, 1) << "the storage's own texts were not found";
        Tap(ButtonOf(s, "Back"));
        Frames(2);
    }
}

// Each state has its own sprite and marks on screen; a bought bit for a hidden slot shows hidden and
// is dropped from the save by the next purchase.
TEST_F(Skins, TheStorageShowsEachSlotInItsStateAndDropsABoughtBitOfAHiddenSlot) {
    Boot(SaveData{.openStage = 3,
                  .skinOpenMask = Bit(Girl) | Bit(Worker) | Bit(Fireman),
                  .skinGetMask = Bit(Worker) | Bit(Fireman) | Bit(Doctor),
                  .curSkinIndex = Fireman,
                  .diamond = 800});
    StorageButtonGroup* s = OpenStorage(false);
    Frames(1);
    struct Expect {
        int slot;
        SlotState state;
    };
    for (Expect e :
         {Expect{Boy, SlotState::Hidden}, Expect{Girl, SlotState::ForSale}, Expect{Worker, SlotState::Owned},
          Expect{Fireman, SlotState::InUse}, Expect{Doctor, SlotState::Hidden}}) {
        SCOPED_TRACE(::testing::Message() << "slot " << e.slot << " " << SlotStateName(e.state));
        StorageButton* b = s->buttons[static_cast<size_t>(e.slot)].get();
        EXPECT_EQ(b->state(), e.state);
        const engine::Sprite* want = e.state == SlotState::Hidden    ? b->secreteSprite
                                     : e.state == SlotState::ForSale ? b->redSprite
                                     : e.state == SlotState::Owned   ? b->nonSelectedSprite
                                                                     : b->selectedSprite;
        auto* shown = dynamic_cast<engine::Image*>(b->button->graphic());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->sprite, want);
        EXPECT_EQ(b->skinImg->enabled(), e.state != SlotState::Hidden);
        EXPECT_EQ(b->lockedMark->activeSelf(), e.state == SlotState::Hidden);
        EXPECT_EQ(b->priceTag->activeSelf(), e.state == SlotState::ForSale);
        EXPECT_EQ(b->inUseMark->activeSelf(), e.state == SlotState::InUse);
    }
    // Four distinct sprites.
    StorageButton* b0 = s->buttons[0].get();
    std::set<const engine::Sprite*> sprites{b0->secreteSprite, b0->redSprite, b0->nonSelectedSprite,
                                            b0->selectedSprite};
    EXPECT_EQ(sprites.size(), 4u);
    EXPECT_EQ(s->remainSkin, 3);

    TapSlot(s, Girl);
    Tap(ButtonOf(s, "BuySkin"));
    auto saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->skinOpenMask, Bit(Girl) | Bit(Worker) | Bit(Fireman));
    EXPECT_EQ(saved->skinGetMask, Bit(Girl) | Bit(Worker) | Bit(Fireman)); // the doctor's bit is gone
    EXPECT_EQ(saved->diamond, 300);
}

TEST_F(Skins, BuyingTakesExactlyFiveHundredAndLessBuysNothingButStillSaves) {
    struct Case {
        int balance;
        bool buys;
    };
    for (Case c : {Case{500, true}, Case{499, false}}) {
        SCOPED_TRACE(c.balance);
        Boot(SaveData{.openStage = 3, .carSkinOpenMask = Bit(Suv), .diamond = c.balance});
        StorageButtonGroup* s = OpenStorage(true);
        engine::Button* buy = ButtonOf(s, "BuySkin");
        EXPECT_FALSE(buy->IsInteractable()); // nothing in focus
        TapSlot(s, Suv);
        EXPECT_EQ(s->curFocusButton.get(), s->buttons[Suv].get());
        EXPECT_TRUE(buy->IsInteractable());
        SaveSystem::FinishSaves(world()); // no save of the set-up lands after the file is gone
        std::filesystem::remove(SaveSystem::Path(world()));
        Tap(buy);
        EXPECT_EQ(gm()->Diamond(), c.buys ? 0 : c.balance);
        EXPECT_EQ(s->buttons[Suv]->state(), c.buys ? SlotState::Owned : SlotState::ForSale);
        EXPECT_EQ(buy->IsInteractable(), !c.buys);
        auto saved = Saved();
        ASSERT_TRUE(saved) << "a purchase saves, whether or not it went through";
        EXPECT_EQ(saved->diamond, c.buys ? 0 : c.balance);
        EXPECT_EQ(saved->carSkinGetMask, c.buys ? Bit(Suv) : 0);
        EXPECT_EQ(saved->carSkinOpenMask, Bit(Suv));
        if (c.buys) {
            EXPECT_EQ(s->diamondTxt->text, "0");
        }
    }
}

TEST_F(Skins, BuyWithNothingInFocusDoesNothing) {
    Boot(SaveData{.openStage = 3, .carSkinOpenMask = Bit(Suv), .diamond = 900});
    StorageButtonGroup* s = OpenStorage(true);
    SaveSystem::FinishSaves(world()); // no save of the set-up lands after the file is gone
    std::filesystem::remove(SaveSystem::Path(world()));
    s->BuySkin(); // a bound call, although the button is off
    EXPECT_EQ(gm()->Diamond(), 900);
    EXPECT_EQ(s->buttons[Suv]->state(), SlotState::ForSale);
    EXPECT_FALSE(Saved());
    // A hidden slot in focus cannot be bought either.
    TapSlot(s, Camaro);
    EXPECT_FALSE(ButtonOf(s, "BuySkin")->IsInteractable());
    s->BuySkin();
    EXPECT_EQ(gm()->Diamond(), 900);
    EXPECT_EQ(s->buttons[Camaro]->state(), SlotState::Hidden);
}

// Tapping an owned skin wears it, tapping it again goes back to the default; with both storages on the
// default the main screen shows its two stand-ins.
TEST_F(Skins, TappingTheSkinInUseReturnsToTheDefaultAndTheMainScreenShowsTheStandIns) {
    Boot(SaveData{.openStage = 3, .skinOpenMask = Bit(Boy), .skinGetMask = Bit(Boy), .curSkinIndex = -1});
    GameObject* center = world().Find("mainCenter");
    ASSERT_NE(center, nullptr);
    auto* ms = center->GetComponent<MainScript>();
    EXPECT_TRUE(ms->target1->activeInHierarchy());
    EXPECT_TRUE(ms->target2->activeInHierarchy());
    EXPECT_FALSE(ms->player->activeSelf());

    StorageButtonGroup* s = OpenStorage(false);
    TapSlot(s, Boy);
    EXPECT_EQ(s->curSelectedButton, Boy);
    EXPECT_EQ(s->buttons[Boy]->state(), SlotState::InUse);
    EXPECT_EQ(Saved()->curSkinIndex, Boy);
    Tap(ButtonOf(s, "Back"));
    EXPECT_TRUE(OnMainScreen());
    EXPECT_FALSE(ms->target1->activeSelf());
    EXPECT_FALSE(ms->target2->activeSelf());
    EXPECT_TRUE(ms->player->activeSelf() && ms->sampleCar->activeSelf());
    ASSERT_NE(ms->curSkin.get(), nullptr);
    EXPECT_EQ(ms->curSkin->name.rfind("skin_boy", 0), 0u) << ms->curSkin->name;
    EXPECT_FALSE(ms->defalutPlayerSkin->activeSelf());
    EXPECT_TRUE(ms->defalutCarSkin->activeSelf()); // no car in use: the default truck

    s = OpenStorage(false);
    TapSlot(s, Boy);
    EXPECT_EQ(s->curSelectedButton, -1);
    EXPECT_EQ(s->buttons[Boy]->state(), SlotState::Owned);
    EXPECT_EQ(s->currentSkin(), nullptr);
    EXPECT_EQ(Saved()->curSkinIndex, -1);
    Tap(ButtonOf(s, "Back"));
    EXPECT_TRUE(ms->target1->activeSelf());
    EXPECT_TRUE(ms->target2->activeSelf());
    EXPECT_FALSE(ms->player->activeSelf());
    EXPECT_FALSE(ms->sampleCar->activeSelf());
}

// With one hidden slot left the advertisement opens exactly that one, shows it on the turntable, and
// the AD button turns off.
TEST_F(Skins, WithOneHiddenSlotLeftTheAdvertisementOpensItAndADTurnsOff) {
    const int allButClerk = Bit(Boy) | Bit(Girl) | Bit(Worker) | Bit(Fireman) | Bit(Doctor);
    Boot(SaveData{.openStage = 3, .skinOpenMask = allButClerk, .diamond = 10});
    Rotate3DUI* turntable = world().FindObjectOfType<Rotate3DUI>(true);
    ASSERT_TRUE(turntable && turntable->view);
    EXPECT_FALSE(turntable->view->renderRequested()) << "no picture is made for the popup while it is hidden";
    StorageButtonGroup* s = OpenStorage(false);
    EXPECT_EQ(s->remainSkin, 1);
    engine::Button* ad = ButtonOf(s, "WatchAdForSkin");
    ASSERT_TRUE(ad && ad->IsInteractable());
    Tap(ad);
    ASSERT_TRUE(StepUntil([&] { return Popup()->activeInHierarchy(); }, 10)) << Errors();
    Frames(1);
    EXPECT_EQ(s->buttons[Clerk]->state(), SlotState::ForSale); // opened, not bought
    EXPECT_EQ(s->remainSkin, 0);
    EXPECT_EQ(TurntableShows(), "Shop clerk");
    EXPECT_TRUE(turntable->view->renderRequested()) << "the popup's turntable is drawn";
    EXPECT_TRUE(s->gameObject().activeInHierarchy()); // the popup stands on top of the storage
    EXPECT_EQ(Saved()->skinOpenMask, allButClerk | Bit(Clerk));
    EXPECT_FALSE(gm()->main->characterSkin->haveNewItem); // only stage rewards light the badge
    Tap(PopupOK());
    EXPECT_FALSE(Popup()->activeInHierarchy());
    EXPECT_EQ(Count("새 스킨 획득"), 1);
    Frames(1);
    EXPECT_FALSE(ad->IsInteractable());
}

TEST_F(Skins, AnAdvertisementClosedEarlyOpensNothing) {
    Boot(SaveData{.openStage = 3}, "viewer=close-early,latency=0.1,rewarded=3");
    StorageButtonGroup* s = OpenStorage(true);
    Tap(ButtonOf(s, "WatchAdForSkin"));
    Frames(240);
    EXPECT_FALSE(Popup()->activeInHierarchy());
    EXPECT_EQ(s->remainSkin, 9);
    EXPECT_EQ(s->openMask, 0);
}

// Clearing a reward stage reveals its skins, one popup each, car first; already opened ones are skipped.
TEST_F(Skins, ClearingARewardStageShowsOnePopupPerHiddenSkin) {
    struct Case {
        const char* what;
        int stage;
        int carOpen; // besides the SUV of stage 5, opened before
        std::vector<std::string> popups;
    };
    const Case cases[] = {
        {"stage 10, both hidden", 10, 0, {"Muscle car", "Boy"}},
        {"stage 10, the car opened by an advertisement", 10, Bit(Camaro), {"Boy"}},
        {"stage 55", 55, 0, {}},
        {"stage 61", 61, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every earlier reward already handed out, so the load has nothing to catch up.
        int carOpen = Bit(Suv) | c.carOpen, skinOpen = 0;
        if (c.stage > 50) {
            carOpen = (1 << 9) - 1;
            skinOpen = Bit(Boy) | Bit(Girl) | Bit(Worker) | Bit(Fireman) | Bit(Doctor);
            if (c.stage > 60) skinOpen |= Bit(Clerk); // stage 60's
        }
        lines_.clear();
        Boot(SaveData{
            .openStage = c.stage, .skinOpenMask = skinOpen, .carSkinOpenMask = carOpen, .diamond = 40});
        EXPECT_FALSE(gm()->main->characterSkin->haveNewItem);
        EXPECT_FALSE(gm()->main->carSkin->haveNewItem);
        auto* win = dynamic_cast<Win1Window*>(WindowManager::Instance()->GetWindow(Windows::Win));
        ASSERT_NE(win, nullptr);
        win->finalScore = 120;
        WindowManager::Instance()->Open(Windows::Win); // what GoEndUi does after a won stage
        std::vector<std::string> shown;
        for (size_t i = 0; i < c.popups.size(); ++i) {
            ASSERT_TRUE(StepUntil([&] { return Popup()->activeInHierarchy(); }, 2)) << "popup " << i;
            Frames(1); // laid out once shown
            shown.push_back(TurntableShows());
            EXPECT_EQ(Count("창이닫힘"), static_cast<int>(i));
            Tap(PopupOK());
            Frames(2);
        }
        Frames(30);
        EXPECT_FALSE(Popup()->activeInHierarchy());
        EXPECT_EQ(shown, c.popups);
        EXPECT_EQ(Count("창이닫힘"), static_cast<int>(c.popups.size()));
        const bool carNew = !c.popups.empty() && c.popups.front() == "Muscle car";
        const bool skinNew = !c.popups.empty();
        EXPECT_EQ(gm()->main->carSkin->haveNewItem, carNew);
        EXPECT_EQ(gm()->main->characterSkin->haveNewItem, skinNew);
        auto saved = Saved();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->isNewCarSkin, carNew);
        EXPECT_EQ(saved->isNewSkin, skinNew);
        EXPECT_EQ(saved->openStage, c.stage + 1);
        if (c.stage == 10) {
            EXPECT_EQ(saved->carSkinOpenMask, Bit(Suv) | Bit(Camaro));
            EXPECT_EQ(saved->skinOpenMask, Bit(Boy));
            // A revealed skin is for sale, not given: it still costs 500.
            EXPECT_EQ(gm()->skin->buttons[Boy]->state(), SlotState::ForSale);
            EXPECT_EQ(saved->skinGetMask, 0);
        }
    }
}

// A save made before the rewards existed gets every reward of the stages it has cleared, once.
TEST_F(Skins, RewardsOfStagesClearedBeforeAreOpenedAtLoad) {
    Boot(SaveData{.openStage = 31, .skinOpenMask = Bit(Girl), .diamond = 5});
    const std::vector<int> cars{Suv, Camaro, E46, Delorean, Ae86, Hummer}; // stages 5 to 30
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(gm()->car->buttons[static_cast<size_t>(i)]->isOpened,
                  std::find(cars.begin(), cars.end(), i) != cars.end())
            << "car slot " << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(gm()->skin->buttons[static_cast<size_t>(i)]->isOpened, i == Boy || i == Girl || i == Worker)
            << "character slot " << i;
    EXPECT_EQ(gm()->skin->remainSkin, 3);
    EXPECT_EQ(gm()->car->remainSkin, 3);
    EXPECT_TRUE(gm()->main->characterSkin->haveNewItem);
    EXPECT_TRUE(gm()->main->carSkin->haveNewItem);
    EXPECT_FALSE(Popup()->activeInHierarchy());
    auto saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->carSkinOpenMask, (1 << 6) - 1);
    EXPECT_EQ(saved->skinOpenMask, Bit(Boy) | Bit(Girl) | Bit(Worker));
    EXPECT_EQ(saved->skinGetMask, 0);
    EXPECT_TRUE(saved->isNewSkin && saved->isNewCarSkin);
    EXPECT_EQ(saved->openStage, 31);
    EXPECT_EQ(saved->diamond, 5);

    // Once caught up, the next load has nothing to add: the badges the player cleared stay clear.
    SaveData again = *saved;
    again.isNewSkin = again.isNewCarSkin = false;
    lines_.clear();
    Boot(again);
    EXPECT_FALSE(gm()->main->characterSkin->haveNewItem);
    EXPECT_FALSE(gm()->main->carSkin->haveNewItem);
    EXPECT_EQ(gm()->car->openMask, (1 << 6) - 1);
}

TEST_F(Skins, ASavedSelectionThatIsNotAnOwnedSlotLoadsTheDefaultWithOneErrorLine) {
    struct Case {
        const char* what;
        int selected;
        int open, buy;
        bool kept;
    };
    const Case cases[] = {
        {"owned", Doctor, Bit(Doctor), Bit(Doctor), true},
        {"the default", -1, 0, 0, true},
        {"beyond the slots", 6, 0x3F, 0x3F, false},
        {"far beyond", 1 << 20, 0x3F, 0x3F, false},
        {"negative", -7, 0x3F, 0x3F, false},
        {"opened, not bought", Doctor, Bit(Doctor), 0, false},
        {"bought bit of a hidden slot", Doctor, 0, Bit(Doctor), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines_.clear();
        Boot(SaveData{
            .openStage = 3, .skinOpenMask = c.open, .skinGetMask = c.buy, .curSkinIndex = c.selected});
        EXPECT_EQ(gm()->skin->curSelectedButton, c.kept ? c.selected : -1);
        EXPECT_EQ(CountContaining(LogLevel::Error, "the default skin is used"), c.kept ? 0 : 1) << Errors();
        if (!c.kept) {
            EXPECT_EQ(gm()->skin->currentSkin(), nullptr);
            for (auto& b : gm()->skin->buttons)
                EXPECT_FALSE(b->isSelectedSkin);
        }
    }
}

// A stage starts with exactly the chosen models: on the player (one body, the skin's own renderer, its
// animation playing) and as the player's truck, whose colour the skin's paint gives.
TEST_F(Skins, AStageStartsWithTheChosenCharacterOnThePlayerAndTheChosenCarAsItsTruck) {
    struct Case {
        int character, car; // -1: the default
        const char* characterModel;
        const char* carModel;
    };
    for (Case c :
         {Case{Fireman, Hummer, "skin_fireman", "car_hummer"}, Case{-1, -1, "PlayerSkin", "TruckSkin"}}) {
        SCOPED_TRACE(c.characterModel);
        const int all = 0x3F, allCars = 0x1FF;
        Boot(SaveData{.openStage = 2,
                      .skinOpenMask = all,
                      .carSkinOpenMask = allCars,
                      .skinGetMask = all,
                      .carSkinGetMask = allCars,
                      .curSkinIndex = c.character,
                      .curCarSkinIndex = c.car});
        gm()->StartScene();
        ASSERT_TRUE(StepUntil(
            [] {
                return GameManager::GM() && GameManager::isStage &&
                       GameManager::GM()->State() == GameState::Play;
            },
            30))
            << Errors();
        GameObject* player = gm()->player.get();
        auto* pc = player->GetComponent<PlayerController>();
        ASSERT_NE(pc->model(), nullptr);
        EXPECT_EQ(pc->model()->name.rfind(c.characterModel, 0), 0u) << pc->model()->name;
        // Exactly one body: one animated model, one renderer tagged "Skin", and it is the model's.
        EXPECT_EQ(player->GetComponentsInChildren<engine::Animator>(true).size(), 1u);
        int tagged = 0;
        for (auto* r : player->GetComponentsInChildren<engine::Renderer>(true))
            tagged += r->gameObject().CompareTag("Skin");
        EXPECT_EQ(tagged, 1);
        ASSERT_NE(pc->skin.get(), nullptr);
        EXPECT_TRUE(pc->skin->transform().IsChildOf(&pc->model()->transform()));
        EXPECT_EQ(pc->animator.get(), pc->model()->GetComponent<engine::Animator>());
        // The carried stack rests on the model's hands.
        auto* tray = player->GetComponentInChildren<LiftLoad>(true);
        ASSERT_NE(tray, nullptr);
        EXPECT_EQ(tray->transform().parent(), pc->model()->transform().Find("Hands"));
        // The player's truck wears the car.
        TruckScript* truck = player->GetComponent<CharacterStats>()->truck.get();
        ASSERT_NE(truck, nullptr);
        ASSERT_EQ(truck->skin->transform().childCount(), 1);
        GameObject& body = truck->skin->transform().GetChild(0)->gameObject();
        EXPECT_EQ(body.name.rfind(c.carModel, 0), 0u) << body.name;
        if (c.car >= 0) {
            engine::MeshRenderer* paint = nullptr;
            for (auto* r : body.GetComponentsInChildren<engine::MeshRenderer>(true))
                if (!paint && r->gameObject().CompareTag("Skin")) paint = r;
            ASSERT_NE(paint, nullptr);
            EXPECT_EQ(truck->bodyColor, paint->materialColor());
        }
    }
}

} // namespace

namespace {

// Every skin model keeps to what the game relies on (content/templates/skins/README.md).
class SkinModels : public GameTest {
protected:
    SkinModels() { world.SetContentDir(HT_CONTENT_DIR); }
    static int Tagged(GameObject& o, bool skinned) {
        int n = 0;
        for (auto* r : o.GetComponentsInChildren<engine::Renderer>(true))
            if (r->gameObject().CompareTag("Skin"))
                n += skinned ? dynamic_cast<engine::SkinnedMeshRenderer*>(r) != nullptr
                             : dynamic_cast<engine::MeshRenderer*>(r) != nullptr;
        return n;
    }
};

TEST_F(SkinModels, CharactersAreAnimatedBodiesWithOneSkinAndAPortraitCarsArePaintedModelsOnly) {
    for (const char* id : {"skin_boy", "skin_girl", "skin_worker", "skin_fireman", "skin_doctor",
                           "skin_clerk", "characters/PlayerSkin"}) {
        SCOPED_TRACE(id);
        GameObject* t = world.GetTemplate(
            std::string(id).find('/') == std::string::npos ? std::string("skins/") + id : id);
        ASSERT_NE(t, nullptr) << Errors();
        auto* a = t->GetComponent<engine::Animator>();
        ASSERT_NE(a, nullptr);
        EXPECT_NE(a->controller, nullptr);
        EXPECT_NE(t->GetComponent<AnimationController>(), nullptr);
        for (const char* part : {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR", "Hands"}) {
            Transform* p = t->transform().Find(part);
            ASSERT_NE(p, nullptr) << part;
            EXPECT_EQ(p->parent(), &t->transform()) << part;
        }
        EXPECT_EQ(t->transform().Find("Hands")->childCount(), 0);
        EXPECT_EQ(Tagged(*t, true), 1);
        EXPECT_EQ(Tagged(*t, false), 0);
        EXPECT_TRUE(t->GetComponentsInChildren<engine::Collider>(true).empty());
        if (std::string(id).starts_with("skin_")) {
            auto* pi = t->GetComponent<PrefabImage>();
            ASSERT_NE(pi, nullptr);
            EXPECT_NE(pi->resource, nullptr);
        }
    }
    for (const char* id : {"car_suv", "car_camaro", "car_e46", "car_delorean", "car_ae86", "car_hummer",
                           "car_aventador", "car_rx8", "car_truck03"}) {
        SCOPED_TRACE(id);
        GameObject* t = world.GetTemplate(std::string("skins/") + id);
        ASSERT_NE(t, nullptr) << Errors();
        EXPECT_EQ(Tagged(*t, false), 1);
        EXPECT_EQ(Tagged(*t, true), 0);
        EXPECT_EQ(t->GetComponentInChildren<engine::Animator>(true), nullptr);
        EXPECT_TRUE(t->GetComponentsInChildren<engine::Collider>(true).empty());
    }
}

} // namespace
