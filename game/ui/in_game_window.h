#pragma once
// The in-play screen: the player's money, and one border arrow per rival that points at the rival
// while it is off screen, with its portrait, its progress to the goal and a pulsing exclamation mark
// while it chases the player.
#include "game/characters/character_stats.h"
#include "game/ui/generic_window.h"

namespace engine {
class Camera;
class Image;
class RectTransform;
class Text;
} // namespace engine

namespace game {

class AiBehaviour;

class Indicator_AI : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> myObject; // the rival; set by Init
    engine::Ref<engine::RectTransform> trans; // the arrow; the other elements are its children
    engine::Ref<engine::RectTransform> progressTrans;
    engine::Ref<engine::RectTransform> characterPrefabTrans;
    engine::Ref<engine::RectTransform> exclamationMarkTrans;
    engine::Ref<engine::Image> indicateImg;
    engine::Ref<engine::Image> progressImg;
    engine::Ref<engine::Image> characterImg; // the portrait's frame
    engine::Ref<engine::Image> characterPrefabImg;
    engine::Ref<engine::Image> exclamationMark;
    engine::Color safeColor = engine::Color::Hex(0x3DBE6A);
    engine::Color warnColor = engine::Color::Hex(0xE0483E);
    bool isEnable = false;
    engine::RoutineHandle exclamationMarkCycle;
    // Draws the rival's model into the texture the portrait sprite shows; follows the rival.
    engine::Ref<engine::Camera> portraitCamera;

    // Follows this rival: its colour tints the arrow and the frame, its picture fills the portrait.
    void Init(AiBehaviour* ai);
    void Update() override;
    void LateUpdate() override;

    static engine::Vector2 Reposition(engine::Vector2 p);
    static void Reflect(engine::TypeBuilder<Indicator_AI>& t);

private:
    void SetImagesEnabled(bool on);
    engine::Routine CoSizeShrink();
    engine::Ref<AiBehaviour> ai_;
    FollowedStats stats_; // the rival's
};

class InGameWindow : public GenericWindow {
public:
    std::vector<engine::Ref<Indicator_AI>> indicators;
    engine::Ref<engine::Text> moneyText;
    engine::Ref<CharacterStats> playerStats;

    // The player's money, as a plain number.
    void SetMoneyText();
    // The player took part in a crush (won: the other stack fell): the screen answers it.
    void PlayerCrush(bool playerWon);

    static void Reflect(engine::TypeBuilder<InGameWindow>& t);
};

} // namespace game
