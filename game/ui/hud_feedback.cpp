/*
 * Turns changes in the player's numbers into short screen effects. Update compares money, carried
 * score and truck score with the values kept from the frame before, starts numbers, bursts and
 * counter pops for the differences, then lets Animate move whatever is running; Crushed starts the
 * flash and its word from outside. Each effect runs on a clock: negative means idle, zero starts
 * it, and Animate adds the frame time and sets it back to -1 at the end. Numbers and dots are
 * pooled copies, hidden and reused.
 */
#include "game/ui/hud_feedback.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/world/truck_script.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr size_t kMaxFloaters = 8; // the oldest number makes way beyond this
constexpr size_t kMaxDots = 40;

// Fades a copy: each of its graphics gets the alpha of the template's graphic in the same place, times f.
void Fade(engine::GameObject& o, const engine::GameObject* tmpl, float f) {
    // The alpha comes from the template because the copy's own alpha already holds last frame's
    // fade and would shrink faster and faster. A template graphic at 0.6 with f 0.5 gives 0.3
    // however many frames have passed. Pairing by index needs the copy to keep the template's
    // order of graphics.
    const auto mine = o.GetComponentsInChildren<engine::Graphic>(true);
    const auto base = tmpl ? tmpl->GetComponentsInChildren<engine::Graphic>(true) : decltype(mine){};
    for (size_t i = 0; i < mine.size(); ++i) {
        engine::Color c = mine[i]->color;
        c.a = (i < base.size() ? base[i]->color.a : 1.0f) * f;
        mine[i]->color = c;
    }
}
} // namespace

void HudFeedback::Reflect(engine::TypeBuilder<HudFeedback>& t) {
    t.Field("player", &HudFeedback::player)
        .Field("moneyPop", &HudFeedback::moneyPop)
        .Field("carriedPop", &HudFeedback::carriedPop)
        .Field("floatTemplate", &HudFeedback::floatTemplate)
        .Field("burstTemplate", &HudFeedback::burstTemplate)
        .Field("crushFlash", &HudFeedback::crushFlash)
        .Field("moneyColor", &HudFeedback::moneyColor)
        .Field("itemColor", &HudFeedback::itemColor)
        .Field("deliverColor", &HudFeedback::deliverColor)
        .Field("crushWinColor", &HudFeedback::crushWinColor)
        .Field("crushLoseColor", &HudFeedback::crushLoseColor)
        .Field("floatTime", &HudFeedback::floatTime)
        .Field("floatRise", &HudFeedback::floatRise)
        .Field("headHeight", &HudFeedback::headHeight)
        .Field("popScale", &HudFeedback::popScale)
        .Field("popTime", &HudFeedback::popTime)
        .Field("burstDots", &HudFeedback::burstDots)
        .Field("burstTime", &HudFeedback::burstTime)
        .Field("burstRadius", &HudFeedback::burstRadius)
        .Field("flashTime", &HudFeedback::flashTime)
        .Field("flashAlpha", &HudFeedback::flashAlpha);
}

engine::GameObject* HudFeedback::Copy(engine::GameObject& tmpl) {
    engine::GameObject* o = world().Instantiate(tmpl, tmpl.transform().parent());
    o->SetActive(false);
    return o;
}

// Takes a free slot first, then a new copy while the pool is below its limit, then the slot with
// the lowest order, whose number is cut short. f points into floaters_ and must not outlive this
// call: a later emplace_back may move the slots.
void HudFeedback::Float(const std::string& text, engine::Color color, engine::Vector3 anchor) {
    if (!floatTemplate) return;
    Floater* f = nullptr;
    for (Floater& x : floaters_)
        if (x.clock < 0 && x.obj) f = &x;
    if (!f && floaters_.size() < kMaxFloaters)
        f = &floaters_.emplace_back(Floater{Copy(*floatTemplate), {}, -1, 0});
    if (!f)
        f = &*std::min_element(floaters_.begin(), floaters_.end(),
                               [](const Floater& a, const Floater& b) { return a.order < b.order; });
    f->anchor = anchor;
    f->clock = 0;
    f->order = ++started_;
    if (!f->obj) return;
    // Animate leaves the text alone, so it is set once here. At font size 40, "+10" gives a
    // backing 48 + 0.68 * 40 * 3 = 129.6 wide.
    if (engine::Text* label = f->obj->GetComponentInChildren<engine::Text>(true)) {
        label->SetText(text);
        label->color = color;
        // The backing fits the word: about two thirds of the font size per character, and a margin.
        if (auto* rect = f->obj->GetComponent<engine::RectTransform>())
            rect->SetSizeWithCurrentAnchors(
                {48 + 0.68f * label->fontSize * static_cast<float>(text.size()), rect->sizeDelta.y});
    }
    f->obj->SetActive(true);
}

void HudFeedback::Burst(engine::Vector3 anchor) {
    if (!burstTemplate) return;
    const engine::Color colours[] = {engine::Color::Hex(0xFFD23F), itemColor, engine::Color::white()};
    for (int i = 0; i < burstDots; ++i) {
        Dot* d = nullptr;
        for (Dot& x : dots_)
            if (x.clock < 0 && x.obj) {
                d = &x;
                break;
            }
        if (!d && dots_.size() < kMaxDots) d = &dots_.emplace_back(Dot{Copy(*burstTemplate), {}, {}, -1});
        // With the pool full and busy the rest of the burst is dropped; dots already flying are
        // not taken over.
        if (!d || !d->obj) return;
        // The half step puts the first of ten dots at 18 degrees and the next at 54. burstDots
        // cannot be zero here, as the loop would not run.
        const float a = (static_cast<float>(i) + 0.5f) / static_cast<float>(burstDots) * 2 * engine::kPi;
        d->anchor = anchor;
        d->dir = {std::cos(a), std::sin(a)};
        d->clock = 0;
        if (auto* img = d->obj->GetComponent<engine::Image>()) img->color = colours[i % 3];
        d->obj->SetActive(true);
    }
}

// Only restarts the clock, which Animate turns into a scale; a pop asked for during a pop begins
// again.
void HudFeedback::Pop(engine::RectTransform* rect, float& clock) {
    if (rect) clock = 0;
}

void HudFeedback::Crushed(bool playerWon) {
    flashColor_ = playerWon ? crushWinColor : crushLoseColor;
    flashClock_ = 0;
    if (player)
        Float(playerWon ? "CRUSH!" : "CRUSHED!", flashColor_,
              player->transform().position() + engine::Vector3{0, headHeight, 0});
}

void HudFeedback::Update() {
    GameManager* gm = GameManager::GM();
    const bool playing = gm && (gm->State() == GameState::Play || gm->State() == GameState::End);
    if (player && playing) {
        TruckScript* truck = player->truck.get();
        const int delivered = truck ? truck->currentScore : 0;
        // The first frame of play and each change of truck only take the current values as a
        // baseline. Otherwise starting money of 50 would show as "+50", and another truck's score
        // as a delivery.
        if (!primed_ || lastTruck_.get() != (truck ? &truck->gameObject() : nullptr)) {
            primed_ = true;
            lastMoney_ = player->money;
            lastScore_ = player->score;
            lastDelivered_ = delivered;
            lastTruck_ = truck ? &truck->gameObject() : nullptr;
        }
        const engine::Vector3 head = player->transform().position() + engine::Vector3{0, headHeight, 0};
        if (player->money > lastMoney_)
            Float("+" + std::to_string(player->money - lastMoney_), moneyColor, head);
        // Spending pops the counter as well, but gives no number.
        if (player->money != lastMoney_) Pop(moneyPop.get(), moneyPopClock_);
        // A falling score only lowers the baseline below, and later gains count from there: 8 to 0
        // shows nothing, 0 to 5 then shows "+5".
        if (player->score > lastScore_) {
            Float("+" + std::to_string(player->score - lastScore_), itemColor, head);
            Burst(head);
            Pop(carriedPop.get(), carriedPopClock_);
        }
        // Rises from the player in its bay, which the truck view keeps in sight (the truck itself may
        // be out of the frame then).
        if (truck && delivered > lastDelivered_)
            Float("+" + std::to_string(delivered - lastDelivered_), deliverColor, head);
        lastMoney_ = player->money;
        lastScore_ = player->score;
        lastDelivered_ = delivered;
    }
    // Runs outside play too, so effects already started can finish. Coming after the checks, it
    // also places a number started in this same frame.
    Animate(world().deltaTime());
}

void HudFeedback::Animate(float dt) {
    engine::Camera* cam = engine::MainCamera(world());
    const float scale = transform().lossyScale().x; // reference pixels to screen pixels
    // Projects the world anchor anew each frame, so an effect keeps its place in the world while
    // the camera moves; the shift is in reference pixels and is scaled to the screen.
    auto place = [&](engine::GameObject& o, const engine::GameObject* tmpl, engine::Vector3 anchor,
                     engine::Vector2 shift, float fade) {
        const engine::Vector3 s = cam ? cam->WorldToScreenPoint(anchor) : engine::Vector3{};
        o.transform().SetPosition({s.x + shift.x * scale, s.y + shift.y * scale, 0});
        // Behind the camera there is nothing to rise from.
        Fade(o, tmpl, cam && s.z >= 0 ? fade : 0.0f);
    };
    for (Floater& f : floaters_) {
        if (f.clock < 0 || !f.obj) continue;
        f.clock += dt;
        // A duration of zero or less gives t = 1 at once, which ends the effect without a division
        // by zero.
        const float t = floatTime > 0 ? std::clamp(f.clock / floatTime, 0.0f, 1.0f) : 1.0f;
        if (t >= 1) {
            f.clock = -1;
            f.obj->SetActive(false);
            continue;
        }
        const float grow = t < 0.15f ? 0.7f + 2.0f * t : 1.0f; // a quick swell as it appears
        f.obj->transform().SetLocalScale({grow, grow, 1});
        // The rise slows towards its end while the fade speeds up: at half time the number is
        // 127.5 of 170 up (1 - 0.5 * 0.5 = 0.75) and still at 0.75 of its alpha.
        place(*f.obj, floatTemplate.get(), f.anchor, {0, floatRise * (1 - (1 - t) * (1 - t))}, 1 - t * t);
    }
    for (Dot& d : dots_) {
        if (d.clock < 0 || !d.obj) continue;
        d.clock += dt;
        const float t = burstTime > 0 ? std::clamp(d.clock / burstTime, 0.0f, 1.0f) : 1.0f;
        if (t >= 1) {
            d.clock = -1;
            d.obj->SetActive(false);
            continue;
        }
        place(*d.obj, burstTemplate.get(), d.anchor, d.dir * (burstRadius * (1 - (1 - t) * (1 - t))), 1 - t);
    }
    // Falls from popScale to 1, so 1.3 is 1.15 at half time. The scale is written before the clock
    // is cleared, so the last frame leaves the counter at 1, its assumed size at rest.
    auto pop = [&](engine::RectTransform* rect, float& clock) {
        if (!rect || clock < 0) return;
        clock += dt;
        const float t = popTime > 0 ? std::clamp(clock / popTime, 0.0f, 1.0f) : 1.0f;
        const float s = popScale + (1 - popScale) * t;
        engine::Transform& tr = rect->transform();
        tr.SetLocalScale({s, s, tr.localScale().z});
        if (t >= 1) clock = -1;
    };
    pop(moneyPop.get(), moneyPopClock_);
    pop(carriedPop.get(), carriedPopClock_);
    if (crushFlash) {
        // Stays zero while no flash runs, which switches the tint off below. Halfway through a
        // flash the alpha is 0.35 * 0.5 = 0.175.
        float a = 0;
        if (flashClock_ >= 0) {
            flashClock_ += dt;
            const float t = flashTime > 0 ? std::clamp(flashClock_ / flashTime, 0.0f, 1.0f) : 1.0f;
            a = flashAlpha * (1 - t);
            if (t >= 1) flashClock_ = -1;
        }
        engine::Color c = flashColor_;
        c.a = a;
        crushFlash->color = c;
        crushFlash->SetEnabled(a > 0);
    }
}

int HudFeedback::floatersShown() const {
    return static_cast<int>(std::count_if(floaters_.begin(), floaters_.end(),
                                          [](const Floater& f) { return f.clock >= 0 && f.obj; }));
}

int HudFeedback::dotsShown() const {
    return static_cast<int>(
        std::count_if(dots_.begin(), dots_.end(), [](const Dot& d) { return d.clock >= 0 && d.obj; }));
}

std::vector<std::string> HudFeedback::floaterTexts() const {
    std::vector<const Floater*> live;
    for (const Floater& f : floaters_)
        if (f.clock >= 0 && f.obj) live.push_back(&f);
    // Slots are reused, so their place in the vector says nothing about age; order does.
    std::sort(live.begin(), live.end(),
              [](const Floater* a, const Floater* b) { return a->order < b->order; });
    std::vector<std::string> out;
    for (const Floater* f : live)
        if (const engine::Text* t = f->obj->GetComponentInChildren<engine::Text>(true))
            out.push_back(t->text);
    return out;
}

} // namespace game
