#pragma once
// The way home: while the player carries a stack worth delivering and its truck's bay is off screen, an
// arrow in the player's colour on the screen border points at the bay.
#include "engine/core/field_traits.h"

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace game {

class CharacterStats;

class TruckIndicator : public engine::Component {
public:
    engine::Ref<CharacterStats> player;
    engine::Ref<engine::RectTransform> trans; // the arrow, placed on the border and turned every frame
    engine::Ref<engine::Image> img;           // the arrow, tinted in the truck's colour
    engine::Ref<engine::Image> frame;         // the disc behind the picture
    engine::Ref<engine::Image> icon;          // the truck picture on it (kept upright)
    engine::Ref<engine::RectTransform> iconTrans;
    // A stack of at least this share of the goal is worth taking home (as is one that wins, or one the
    // money in hand can add nothing to).
    float worthShare = 0.25f;

    bool shown() const { return shown_; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<TruckIndicator>& t);

private:
    void SetShown(bool on);
    bool shown_ = false;
};

} // namespace game
