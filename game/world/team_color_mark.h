#pragma once
// A mark on a character (the ring at its feet) painted in its truck's owner colour as soon as the truck
// has been dressed, so that the character, its truck and its score read as one team.
#include "engine/core/field_traits.h"
#include "engine/render/renderer.h"

namespace game {

class CharacterStats;

class TeamColorMark : public engine::Component {
public:
    std::vector<engine::Ref<engine::MeshRenderer>> parts;

    void Update() override;

    static void Reflect(engine::TypeBuilder<TeamColorMark>& t) { t.Field("parts", &TeamColorMark::parts); }

private:
    bool painted_ = false;
    engine::Color color_;
    engine::Ref<CharacterStats> stats_;
};

} // namespace game
