#pragma once
// The pause window over play: Esc, P or the pad's Start open it (and close it again), and so does the
// small pause button in a corner of the play screen. While it is open the game's time stands still and
// the sound holds; it offers resume, the sound and vibration settings, and the way back to the main
// screen. Outside play the keys and pad walk the buttons; in play they steer, so this tells the focus
// which of the two they do.
#include "engine/core/field_traits.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class PauseMenu : public engine::Component {
public:
    engine::Ref<engine::GameObject> window;      // the pause window, authored inactive
    engine::Ref<engine::GameObject> pauseButton; // the corner button of the play screen
    engine::Ref<engine::Button> resumeButton;    // focused when the keys open the window
    engine::Ref<engine::Text> soundText;         // "SOUND: ON" / "SOUND: OFF"
    engine::Ref<engine::Text> vibrationText;     // "VIBRATION: ON" / "VIBRATION: OFF"

    bool IsOpen() const { return open_; }
    // Whether the game is in a state a pause means something in (a stage in play).
    bool CanPause() const;

    void Open();
    void Resume();
    void ToggleSound();
    void ToggleVibration();
    void BackToMain();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PauseMenu>& t);

private:
    void ShowSettings();
    void HoldSound(bool hold);

    bool open_ = false;
    bool soundHeld_ = false;
    int timeHold_ = 0;
};

} // namespace game
