#pragma once
// The full-screen card of a shown advertisement: a backdrop, a title, the countdown and a close button
// that appears once the advertisement may be closed. While it shows, the game's time and sound hold:
// nothing in the game moves on under the card, whoever asked for the advertisement.
#include "engine/core/field_traits.h"

namespace engine {

class SimulatedAdSdk;
class Text;
class Button;

class AdCard final : public Component {
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // The close button's operation.
    void CloseAd();
    bool shown() const { return shown_; }

    static void Reflect(TypeBuilder<AdCard>& t) { t.Method("CloseAd", &AdCard::CloseAd); }

private:
    SimulatedAdSdk* sdk() const;
    void Show(bool on);

    Ref<GameObject> panel_;
    Ref<Text> title_;
    Ref<Text> countdown_;
    Ref<GameObject> close_;
    bool shown_ = false;
    bool pausedSound_ = false;
    int timeHold_ = 0;
};

void RegisterAdTypes(TypeRegistry& registry);

} // namespace engine
