#pragma once
// Characters, trucks and ragdolls made from the game's own templates (content/), on a walkable yard with
// the project's layers and physics settings.
#include "engine/anim/animator.h"
#include "game/characters/animation_controller.h"
#include "game/characters/characters_fixture.h"

namespace gametest {

class ContentFixture : public CharactersFixture {
protected:
    ContentFixture() { world.SetContentDir(HT_CONTENT_DIR); }

    // A copy of a content template, placed; fails the test when the template does not load.
    GameObject* Make(const std::string& templ, Vector3 at, Vector3 euler = {}) {
        GameObject* t = world.GetTemplate(templ);
        EXPECT_TRUE(t) << templ << ":\n" << Errors();
        if (!t) return nullptr;
        GameObject* o = world.Instantiate(*t, at, Quaternion::Euler(euler.x, euler.y, euler.z));
        return o;
    }
    // A rival of the content's kind, owning truck; the game manager knows it as a rival of the stage.
    AiBehaviour* Rival(const std::string& kind, Vector3 at, TruckScript* truck) {
        GameObject* o = Make("characters/" + kind, at);
        if (!o) return nullptr;
        auto* ai = o->GetComponent<AiBehaviour>();
        ai->stats->truck = truck;
        ai->Init();
        return ai;
    }
    TruckScript* Truck(Vector3 at) {
        GameObject* o = Make("trucks/Truck", at);
        if (!o) return nullptr;
        auto* t = o->GetComponent<TruckScript>();
        t->SkinInit(nullptr);
        return t;
    }
    Animator* AnimatorOf(Component* c) { return c->GetComponentInChildren<Animator>(); }
    int Count(const std::string& text) const {
        int n = 0;
        for (auto& l : lines)
            n += l.second == text;
        return n;
    }
};

} // namespace gametest
