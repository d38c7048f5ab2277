/*
 * Draws whatever advertisement the SDK service reports as showing. Awake builds the panel once and
 * leaves it hidden; after that Update polls the SDK, which keeps all work on the screen in the
 * frame loop and away from the SDK's event thread, and Show acts only when the answer changes.
 * Closing goes the other way: the button calls CloseAd, which merely asks the SDK, and the panel
 * goes away on a later Update, once the SDK reports nothing showing.
 */
#include "engine/ads/ad_card.h"

#include "engine/ads/simulated_ad_sdk.h"
#include "engine/audio/audio_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

#include <cmath>

namespace engine {

void RegisterAdTypes(TypeRegistry& registry) {
    registry.AddComponent<AdCard>("AdCard");
}

namespace {
RectTransform* Rect(GameObject* o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}
Text* Label(World& w, GameObject* parent, const char* name, Vector2 pos, Vector2 size, float fontSize) {
    GameObject* o = w.CreateGameObject(name, &parent->transform());
    Rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    auto* t = o->AddComponent<Text>();
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}
} // namespace

SimulatedAdSdk* AdCard::sdk() const {
    return world().service<SimulatedAdSdk>();
}

void AdCard::Awake() {
    World& w = world();
    // Asked at the start of every frame, so the frame after the advertisement appears is the first
    // that stands still, and the one after it closes the first that moves again.
    World* pw = &w;
    // The test captures the world, not the card, and looks the service up at each call, so a world
    // without the SDK is not held. OnDestroy takes the hold out by this id; 0 stands for none.
    timeHold_ = w.AddTimeHold([pw] {
        const SimulatedAdSdk* s = pw->service<SimulatedAdSdk>();
        return s && s->showing();
    });
    gameObject().AddComponent<Canvas>()->sortingOrder = 10000; // above every screen of the game
    GameObject* panel = w.CreateGameObject("Card", &transform());
    panel_ = panel;
    Rect(panel, {0, 0}, {1, 1}, {}, {});
    auto* backdrop = panel->AddComponent<Image>();
    backdrop->color = Color::Hex(0x23263A); // takes every touch while it shows
    title_ = Label(w, panel, "Title", {0, 300}, {900, 140}, 72);
    title_->color = Color::Hex(0xF7D794);
    countdown_ = Label(w, panel, "Countdown", {0, 0}, {900, 200}, 120);
    countdown_->color = Color::white();
    GameObject* close = w.CreateGameObject("Close", &panel->transform());
    close_ = close;
    Rect(close, {1, 1}, {1, 1}, {-110, -110}, {140, 140});
    close->AddComponent<Image>()->color = Color::Hex(0x3DBE6A);
    auto* button = close->AddComponent<Button>();
    button->onClick.push_back(UiCall{this, "CloseAd", {}});
    Text* x = Label(w, close, "X", {0, 0}, {140, 140}, 64);
    x->SetText("X");
    // Only the panel is switched off; this object stays active so that Update goes on polling.
    panel->SetActive(false);
}

void AdCard::OnDestroy() {
    if (timeHold_) world().RemoveTimeHold(timeHold_);
    timeHold_ = 0;
    // A card destroyed during an advertisement has to give the sound back here, as no Show(false)
    // will follow.
    if (pausedSound_)
        if (AudioDevice* audio = world().service<AudioDevice>()) audio->ResumeAll();
    pausedSound_ = false;
}

void AdCard::Show(bool on) {
    if (on == shown_) return;
    shown_ = on;
    if (panel_) panel_->SetActive(on);
    if (AudioDevice* audio = world().service<AudioDevice>()) {
        // If the sound was already paused when the advertisement appeared, pausedSound_ stays
        // false and hiding the card does not resume it.
        if (on && !audio->paused()) {
            audio->PauseAll();
            pausedSound_ = true;
        } else if (!on && pausedSound_) {
            audio->ResumeAll();
            pausedSound_ = false;
        }
    }
}

void AdCard::Update() {
    SimulatedAdSdk* s = sdk();
    SimulatedAdSdk::Showing showing;
    bool on = s && s->showing(&showing);
    Show(on);
    if (!on) return;
    const bool rewarded = showing.kind == AdKind::Rewarded;
    title_->SetText(rewarded ? "Watch to the end for your reward" : "Advertisement");
    // Rounded up so that the count runs out only at the end: of 5 seconds, 0.2 elapsed leaves 4.8
    // and shows 5, and 4.5 elapsed leaves 0.5 and shows 1.
    double left = std::max(0.0, showing.length - showing.elapsed);
    countdown_->SetText(left > 0 ? std::to_string(static_cast<int>(std::ceil(left)))
                                 : (rewarded ? "Reward earned!" : ""));
    if (close_) close_->SetActive(showing.closable);
}

void AdCard::CloseAd() {
    if (SimulatedAdSdk* s = sdk()) s->CloseShowing();
}

} // namespace engine
