/*
 * Shows a notice card built in code. The first Show builds the canvas, card and labels; later
 * calls reuse them, replace the text and restart the timer. Closing only deactivates the canvas,
 * by a tap or from Update once the time is up. `closable_` guards both ways, which is how an error
 * card stays.
 */
#include "game/ui/notice_card.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace game {

namespace {
// Above the game's screens, below the advertisement card (which takes the whole screen while it shows).
constexpr int kCardSortingOrder = 9000;

// The size is added to the span between the anchors, so the default of zero fills that span
// exactly.
engine::RectTransform* Place(engine::GameObject* o, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                             engine::Vector2 size = {}) {
    auto* r = o->AddComponent<engine::RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = size;
    return r;
}

engine::Text* Label(engine::World& w, engine::GameObject* parent, const char* name, engine::Vector2 anchorMin,
                    engine::Vector2 anchorMax, float fontSize, engine::Color color) {
    engine::GameObject* o = w.CreateGameObject(name, &parent->transform());
    Place(o, anchorMin, anchorMax, {-80, 0}); // a margin of 40 reference pixels each side
    auto* t = o->AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->color = color;
    // Text takes no part in raycasts, so a tap on it reaches the card's button.
    t->raycastTarget = false;
    return t;
}
} // namespace

void NoticeCard::Build() {
    engine::World& w = world();
    engine::GameObject* canvas = w.CreateGameObject("Notice", &transform());
    canvas->AddComponent<engine::Canvas>()->sortingOrder = kCardSortingOrder;
    // Above the middle of the screen: below the counters along the top edge, mostly clear of the
    // thumb's lower half.
    engine::GameObject* card = w.CreateGameObject("Card", &canvas->transform());
    // The anchors are fractions of the canvas: the card covers 92% of its width and 35% of its
    // height.
    Place(card, {0.04f, 0.44f}, {0.96f, 0.79f});
    auto* back = card->AddComponent<engine::Image>();
    back->color = engine::Color::Hex(0x23263A); // white and gold text on it stay well above 4.5:1
    auto* close = card->AddComponent<engine::Button>();
    // The call is bound by name, so "Close" must match the name registered in Reflect.
    close->onClick.push_back(engine::UiCall{this, "Close", {}});
    title_ = Label(w, card, "Title", {0, 0.78f}, {1, 0.96f}, 54, engine::Color::Hex(0xF7D794));
    body_ = Label(w, card, "Body", {0, 0.16f}, {1, 0.78f}, 44, engine::Color::white());
    hint_ = Label(w, card, "Hint", {0, 0.02f}, {1, 0.14f}, 40, engine::Color::Hex(0xC9C3B8));
    // The canvas is kept, not the coloured card, so that one switch hides everything. Once it is
    // set the three labels exist too, which Show relies on.
    card_ = canvas;
}

void NoticeCard::Show(const std::string& title, const std::string& body, float seconds) {
    if (!card_) Build();
    title_->SetText(title);
    body_->SetText(body);
    hint_->SetText("Tap to close");
    card_->SetActive(true);
    closable_ = true;
    seconds_ = seconds;
    shownFor_ = 0;
}

void NoticeCard::ShowError(const std::string& title, const std::string& body) {
    // Show must come first: it resets the hint and `closable_` to those of an ordinary card, which
    // the next lines then override. The 0 seconds keep the timer off.
    Show(title, body, 0);
    hint_->SetText("Close the window to quit");
    closable_ = false;
}

bool NoticeCard::shown() const {
    return card_ && card_->activeSelf();
}

std::string NoticeCard::text() const {
    // Before the first Show there are no labels, and the text is empty.
    if (!title_ || !body_) return {};
    return title_->text + "\n" + body_->text;
}

void NoticeCard::Close() {
    if (card_ && closable_) card_->SetActive(false);
}

void NoticeCard::Update() {
    // Time counts only while the card is up and has a limit; 0 seconds means no limit.
    if (!shown() || seconds_ <= 0) return;
    shownFor_ += world().deltaTime();
    if (shownFor_ >= seconds_) Close();
}

} // namespace game
