#pragma once
// A card over the game's screens that tells the player something plainly: a title, a few lines and
// "Tap to close". Made in code (it belongs to no scene); it closes on a tap, or by itself after a
// while unless it must stay (an error that leaves nothing to play).
#include "engine/core/field_traits.h"

#include <string>

namespace engine {
class Text;
}

namespace game {

class NoticeCard final : public engine::Component {
public:
    // How long a card stays up unless tapped, in seconds of game time.
    static constexpr float kDefaultSeconds = 12.0f;

    // Shows the card; `seconds` 0 keeps it until it is tapped.
    void Show(const std::string& title, const std::string& body, float seconds = kDefaultSeconds);
    // Shows a card that stays: an error that leaves the player nothing to play.
    void ShowError(const std::string& title, const std::string& body);
    bool shown() const;
    // The title and the body, one after the other.
    std::string text() const;
    // The card's close operation (a tap on it).
    void Close();

    void Update() override;

    static void Reflect(engine::TypeBuilder<NoticeCard>& t) { t.Method("Close", &NoticeCard::Close); }

private:
    void Build();

    engine::Ref<engine::GameObject> card_;
    engine::Ref<engine::Text> title_;
    engine::Ref<engine::Text> body_;
    engine::Ref<engine::Text> hint_;
    bool closable_ = true;
    float seconds_ = 0;
    float shownFor_ = 0;
};

} // namespace game
