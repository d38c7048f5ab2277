#include "game/world/team_color_mark.h"

#include "game/characters/character_stats.h"
#include "game/world/truck_script.h"

namespace game {

void TeamColorMark::Update() {
    // The character it is on: looked up again only when that is gone or no longer above the mark.
    if (!stats_ || stats_->destroying() ||
        (&stats_->gameObject() != &gameObject() && !transform().IsChildOf(&stats_->transform())))
        stats_ = GetComponentInParent<CharacterStats>();
    CharacterStats* stats = stats_.get();
    if (!stats || !stats->truck || !stats->truck->dressed()) return;
    const engine::Color c = stats->truck->ownerColor;
    if (painted_ && c == color_) return;
    for (auto& p : parts)
        if (p) p->SetMaterialColor(c);
    painted_ = true;
    color_ = c;
}

} // namespace game
