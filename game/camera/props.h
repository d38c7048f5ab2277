#pragma once
// Small scenery props: a door whose collider can be switched off, the promotional barrier gate that
// swings open on an upward swipe, and a bumper that knocks the player's character aside.
#include "engine/core/field_traits.h"
#include "engine/core/quaternion.h"
#include "engine/physics/collider.h"

namespace game {

class MultiTouch;

class DoorScript : public engine::Component {
public:
    engine::Ref<engine::Collider> col;

    void Awake() override;
    // Lets everything through (bound to animation or UI events in the scenes).
    void OpenDoor();

    static void Reflect(engine::TypeBuilder<DoorScript>& t);
};

class ForAD : public engine::Component {
public:
    engine::Ref<MultiTouch> mt;
    engine::Ref<engine::Collider> Door;
    engine::Ref<engine::GameObject> Bar;
    float timer = 0;
    engine::Quaternion original;

    void Start() override;
    void Update() override;
    // Swings the bar up by 90 degrees over time seconds, then lets everything through.
    engine::Routine CoGateOpen(float time);

    static void Reflect(engine::TypeBuilder<ForAD>& t);
};

// The bumper.
class Test : public engine::Component {
public:
    engine::Vector3 forceFoward; // the last push direction

    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<Test>& t);
};

} // namespace game
