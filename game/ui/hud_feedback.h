#pragma once
// What the player sees happen: a floating "+10" and a pop of the counter when money is picked up, a
// burst and "+score" when an item is bought, "+score" in gold when a stack is delivered, and a
// flash of the screen with a word when the player crushes a stack or is crushed. Reads the player's
// money, carried score and truck every frame; the encounter rules tell it about a crush.
#include "engine/core/field_traits.h"

namespace engine {
class Image;
class RectTransform;
class Text;
} // namespace engine

namespace game {

class CharacterStats;

class HudFeedback : public engine::Component {
public:
    engine::Ref<CharacterStats> player;
    engine::Ref<engine::RectTransform> moneyPop;   // the money counter: pops when the money changes
    engine::Ref<engine::RectTransform> carriedPop; // the carried score: pops on a purchase
    engine::Ref<engine::GameObject> floatTemplate; // a backing with a text below it, copied per number
    engine::Ref<engine::GameObject> burstTemplate; // one dot of the purchase burst, copied per dot
    engine::Ref<engine::Image> crushFlash;         // a full-screen tint, clear while nothing happens

    engine::Color moneyColor = engine::Color::Hex(0x7CE08F);   // "+10" of picked-up money
    engine::Color itemColor = engine::Color::Hex(0xF2C48D);    // "+5" of a bought item (as the carried score)
    engine::Color deliverColor = engine::Color::Hex(0xFFD23F); // "+25" over the truck
    engine::Color crushWinColor = engine::Color::Hex(0xFFD23F);
    engine::Color crushLoseColor = engine::Color::Hex(0xFF7A6B);

    float floatTime = 0.9f;   // seconds a number rises and fades
    float floatRise = 170;    // reference pixels it rises meanwhile
    float headHeight = 2.2f;  // world units above the player's feet where its numbers start
    float truckHeight = 3.0f; // world units above the truck where delivered numbers start
    float popScale = 1.3f;    // a counter's size at the start of its pop
    float popTime = 0.25f;    // seconds of a pop
    int burstDots = 10;       // dots of a purchase burst
    float burstTime = 0.45f;  // seconds a burst flies out and fades
    float burstRadius = 190;  // reference pixels the dots fly out
    float flashTime = 0.4f;   // seconds of the crush flash
    float flashAlpha = 0.35f; // its strength at the start

    void Update() override;
    // The player took part in a crush that knocked a stack over: its own (won false) or another's.
    void Crushed(bool playerWon);

    // Numbers and dots now on screen (for tests).
    int floatersShown() const;
    int dotsShown() const;
    // The texts of the numbers now on screen, oldest first.
    std::vector<std::string> floaterTexts() const;

    static void Reflect(engine::TypeBuilder<HudFeedback>& t);

private:
    struct Floater {
        engine::Ref<engine::GameObject> obj;
        engine::Vector3 anchor; // the world point it rises from
        float clock = -1;       // seconds since it started; negative: free
        long long order = 0;    // when it started
    };
    struct Dot {
        engine::Ref<engine::GameObject> obj;
        engine::Vector3 anchor;
        engine::Vector2 dir;
        float clock = -1;
    };
    void Float(const std::string& text, engine::Color color, engine::Vector3 anchor);
    void Burst(engine::Vector3 anchor);
    void Pop(engine::RectTransform* rect, float& clock);
    void Animate(float dt);
    engine::GameObject* Copy(engine::GameObject& tmpl);

    std::vector<Floater> floaters_;
    std::vector<Dot> dots_;
    long long started_ = 0;
    float moneyPopClock_ = -1, carriedPopClock_ = -1, flashClock_ = -1;
    engine::Color flashColor_;
    bool primed_ = false;
    int lastMoney_ = 0, lastScore_ = 0, lastDelivered_ = 0;
    engine::Ref<engine::GameObject> lastTruck_;
};

} // namespace game
