// The ring at a character's feet wears the colour of the truck of whichever character it is on.
#include "engine/render/renderer.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_fixture.h"
#include "game/world/team_color_mark.h"
#include "game/world/truck_script.h"

namespace gametest {
namespace {

class TeamMark : public GameTest {
protected:
    // A character whose truck is dressed in a colour of its own.
    CharacterStats* Character(const char* name, Color colour) {
        GameObject* o = world.CreateGameObject(name);
        auto* stats = o->AddComponent<CharacterStats>();
        auto* truck = world.CreateGameObject(std::string(name) + "Truck")->AddComponent<TruckScript>();
        truck->teamColors = {colour};
        truck->SkinInit(nullptr);
        stats->truck = truck;
        return stats;
    }
};

TEST_F(TeamMark, TheRingTakesTheColourOfTheCharacterItIsOnAndFollowsAMoveToAnother) {
    CharacterStats* first = Character("First", Color::Hex(0xD55E00));
    CharacterStats* second = Character("Second", Color::Hex(0x56B4E9));
    ASSERT_FALSE(first->truck->ownerColor == second->truck->ownerColor);

    GameObject* feet = world.CreateGameObject("Feet", &first->transform());
    GameObject* ring = world.CreateGameObject("Ring", &feet->transform());
    auto* mark = ring->AddComponent<TeamColorMark>();
    auto* paint = ring->AddComponent<MeshRenderer>();
    mark->parts = {paint};

    struct Step {
        const char* what;
        Transform* holder; // where the ring's holder hangs, or null to leave it
        CharacterStats* wearer;
    };
    const Step steps[] = {
        {"on the first character", nullptr, first},
        {"still there a frame later", nullptr, first},
        {"moved onto the second one", &second->transform(), second},
        {"and back", &first->transform(), first},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.holder) feet->transform().SetParent(s.holder, false);
        world.Step(0.125f);
        EXPECT_TRUE(paint->materialColor() == s.wearer->truck->ownerColor);
    }
}

} // namespace
} // namespace gametest
