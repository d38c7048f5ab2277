/*
 * Opens passages by switching colliders off, and pushes a touching character away. The gate works
 * in two parts: a per-frame check for an upward swipe, and a coroutine that turns the bar over
 * several frames before it frees the passage.
 */
#include "game/camera/props.h"

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/input/multi_touch.h"

#include <algorithm>

namespace game {

using engine::Quaternion;
using engine::Vector3;

void DoorScript::Reflect(engine::TypeBuilder<DoorScript>& t) {
    t.Field("col", &DoorScript::col).Method("OpenDoor", &DoorScript::OpenDoor);
}

void DoorScript::Awake() {
    col = GetComponent<engine::Collider>();
    if (!col) world().log().Warning(engine::Cat("DoorScript on ", name(), " has no collider"));
}

void DoorScript::OpenDoor() {
    if (col) col->SetEnabled(false);
}

void ForAD::Reflect(engine::TypeBuilder<ForAD>& t) {
    t.Field("Door", &ForAD::Door).Field("Bar", &ForAD::Bar).Field("timer", &ForAD::timer);
}

void ForAD::Start() {
    engine::Camera* cam = engine::MainCamera(world());
    mt = cam ? cam->GetComponent<MultiTouch>() : nullptr;
    if (!mt) mt = world().FindObjectOfType<MultiTouch>(true);
    if (!mt) world().log().Warning(engine::Cat("ForAD on ", name(), ": no touch reader on the main camera"));
    // CoGateOpen turns the bar from this rest rotation in every step, so rounding does not build
    // up.
    if (Bar) original = Bar->transform().rotation();
}

void ForAD::Update() {
    if (!mt || mt->Swipe().y <= 0) return;
    world().log().Info("광고용 문 열림");
    StartCoroutine(CoGateOpen(2));
}

engine::Routine ForAD::CoGateOpen(float time) {
    while (timer < time) {
        timer += world().deltaTime();
        // Half a second into a 2 second swing gives 22.5 degrees; the clamp holds the last step at
        // 90 when a frame overshoots.
        const float angle = 90.0f * std::clamp(timer / time, 0.0f, 1.0f);
        if (Bar) Bar->transform().SetRotation(original * Quaternion::AngleAxis(angle, Vector3::right()));
        co_await engine::NextFrame();
    }
    if (Door) Door->SetEnabled(false);
}

void Test::Reflect(engine::TypeBuilder<Test>& t) {
    t.Field("forceFoward", &Test::forceFoward);
}

void Test::OnCollisionEnter(const engine::Collision& collision) {
    // The collider may sit on a child of the body, so the tag is looked up on the body's object
    // where there is one.
    engine::GameObject* other =
        collision.rigidbody ? &collision.rigidbody->gameObject() : collision.gameObject;
    if (!other || !other->CompareTag("Player")) return;
    auto* body = other->GetComponent<engine::Rigidbody>();
    if (!body) {
        world().log().Warning(engine::Cat("Bumper ", name(), ": the player has no physics body to push"));
        return;
    }
    const Vector3 d = other->transform().position() - transform().position();
    const Vector3 a = Quaternion::AngleAxis(-8, Vector3::up()) * d;
    const Vector3 b = Quaternion::AngleAxis(8, Vector3::up()) * d;
    // At a frame time of 0.02 s the factor is 0.1, so the push stays near a, about 6.4 degrees off
    // the level line away from the bumper.
    forceFoward = (a + (b - a) * std::clamp(5 * world().deltaTime(), 0.0f, 1.0f)).normalized();
    body->AddForce(forceFoward * 10);
}

} // namespace game
