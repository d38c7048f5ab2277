#include "game/bot/storage_bot.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/bot/bot_buttons.h"
#include "game/flow/game_manager.h"
#include "game/ui/main_windows.h"
#include "game/ui/storage_button_group.h"
#include "game/ui/window_manager.h"

namespace game {

namespace {
constexpr int64_t kStorageBotDevice = 8; // its own touch device, apart from the player bot's fingers
constexpr long long kFirstFinger = 1000000;
constexpr int kFramesBetweenTaps = 12;     // a person's pace through the screens
constexpr int kGiveUpTripFrames = 60 * 60; // a trip that has not reached the storage in a minute is dropped

// The first interactable button, active on screen, with an operation of that name.
engine::Button* ButtonCalling(engine::World& world, const std::string& method) {
    for (engine::Button* b : ButtonsOnShow(world))
        if (b->IsInteractable())
            for (const auto& call : b->onClick)
                if (call.method == method) return b;
    return nullptr;
}

bool Shown(const GenericWindow* w) {
    return w && w->gameObject().activeInHierarchy();
}
} // namespace

std::vector<std::string> OwnedSkins(const GameManager& gm) {
    std::vector<std::string> names;
    for (const StorageButtonGroup* s : {gm.skin.get(), gm.car.get()}) {
        if (!s) continue;
        for (const auto& b : s->buttons)
            if (b && b->owned()) names.push_back(b->skinPrefab ? b->skinPrefab->name : b->gameObject().name);
    }
    return names;
}

StorageButtonGroup* StorageBot::StorageWithSkinForSale(const GameManager& gm) const {
    if (gm.Diamond() < kSkinPrice) return nullptr;
    for (StorageButtonGroup* s : {gm.skin.get(), gm.car.get()}) {
        if (!s) continue;
        for (const auto& b : s->buttons)
            if (b && b->state() == SlotState::ForSale) return s;
    }
    return nullptr;
}

bool StorageBot::Tap(engine::Button* b) {
    auto* rect = b ? b->GetComponent<engine::RectTransform>() : nullptr;
    engine::TouchInput* touch = world_.service<engine::TouchInput>();
    if (!rect || !touch) return false;
    engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    at_ = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    finger_ = kFirstFinger + world_.frameCount();
    touch->FingerDown(kStorageBotDevice, finger_, at_, world_.time());
    return true;
}

bool StorageBot::Step() {
    engine::TouchInput* touch = world_.service<engine::TouchInput>();
    GameManager* gm = GameManager::GM();
    WindowManager* wm = WindowManager::Instance();
    if (!touch || !gm || !wm) return false;
    if (finger_ >= 0) { // the finger that went down last frame lifts: that is the tap
        touch->FingerUp(kStorageBotDevice, finger_, at_, world_.time());
        finger_ = -1;
        wait_ = kFramesBetweenTaps;
        return true;
    }
    if (wait_ > 0) {
        wait_--;
        return trip_ != Trip::None || Shown(wm->GetWindow(Windows::RewardPopUp));
    }
    // A new skin: look at it, then OK.
    if (Shown(wm->GetWindow(Windows::RewardPopUp))) {
        if (engine::Button* ok = ButtonCalling(world_, "OK")) Tap(ok);
        return true;
    }
    const GameState state = gm->State();
    const Windows current = wm->currentWindow();
    if (trip_ == Trip::None) {
        // After a win, with a skin to buy: to the main screen rather than on to the next stage.
        if (state == GameState::End && current == Windows::Win && Shown(wm->GetWindow(Windows::Win)) &&
            StorageWithSkinForSale(*gm)) {
            if (engine::Button* goMain = ButtonCalling(world_, "GoMain")) {
                Tap(goMain);
                trip_ = Trip::ToMain;
                tripFrames_ = 0;
                return true;
            }
        }
        return false;
    }
    if (++tripFrames_ > kGiveUpTripFrames) {
        world_.log().Warning("Bot: a trip to the skin storage did not get there; it plays on");
        trip_ = Trip::None;
        return false;
    }
    if (trip_ == Trip::ToMain) {
        if (engine::Button* close = ButtonCalling(world_, "CloseAd")) { // the interstitial on the way
            Tap(close);
            return true;
        }
        if (GameManager::isStage || state != GameState::Start || current != Windows::Main) return true;
        StorageButtonGroup* s = StorageWithSkinForSale(*gm);
        MainWindows* main = gm->main.get();
        if (!s || !main) {
            trip_ = Trip::None;
            return false;
        }
        const bool character = s == gm->skin.get();
        OpenWindowButton* opener = character ? main->characterSkin.get() : main->carSkin.get();
        if (opener) Tap(opener->GetComponent<engine::Button>());
        trip_ = Trip::InStorage;
        return true;
    }
    // In a storage.
    StorageButtonGroup* storage = nullptr;
    if (current == Windows::SkinStorage) storage = gm->skin.get();
    if (current == Windows::CarSkinStorage) storage = gm->car.get();
    if (!storage) {
        if (current == Windows::Main && StorageWithSkinForSale(*gm)) {
            trip_ = Trip::ToMain; // back on the main screen with another skin to buy
            return true;
        }
        trip_ = Trip::None;
        return false;
    }
    return ShopInStorage(*gm, *storage);
}

bool StorageBot::ShopInStorage(GameManager& gm, StorageButtonGroup& storage) {
    // The skin just bought goes on; then one for sale is tapped and bought; then back.
    for (const auto& ref : storage.buttons) {
        StorageButton* b = ref.get();
        if (b && b->state() == SlotState::Owned && b == storage.curFocusButton.get()) {
            Tap(b->button.get()); // wear it
            return true;
        }
    }
    if (gm.Diamond() >= kSkinPrice)
        for (const auto& ref : storage.buttons) {
            StorageButton* b = ref.get();
            if (!b || b->state() != SlotState::ForSale) continue;
            if (storage.curFocusButton.get() != b) {
                Tap(b->button.get());
                return true;
            }
            if (storage.buy500 && storage.buy500->IsInteractable()) {
                Tap(storage.buy500.get());
                ++bought_;
                return true;
            }
        }
    if (engine::Button* back = ButtonCalling(world_, "Back")) Tap(back);
    trip_ = Trip::ToMain; // the main screen: the other storage may have one too, else the trip ends there
    return true;
}

} // namespace game
