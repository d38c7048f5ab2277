#include "game/characters/player_controller.h"

#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/characters/anim_params.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/input/multi_touch.h"
#include "game/world/lift_load.h"
#include "game/world/truck_script.h"

namespace game {

namespace {
// A joystick at least this long is pushed all the way (touches and keys give unit vectors).
constexpr float kFullDeflection = 0.999f;
} // namespace

void PlayerController::Reflect(engine::TypeBuilder<PlayerController>& t) {
    t.Base<UnitBehaviour>()
        .Field("multiTouch", &PlayerController::multiTouch)
        .Field("stunTimer", &PlayerController::stunTimer)
        .Field("defaultSkin", &PlayerController::defaultSkin)
        .Field("skinParent", &PlayerController::skinParent)
        .Field("defaulColor", &PlayerController::defaulColor);
}

void PlayerController::Awake() {
    FindParts();
    agent = GetComponent<engine::NavMeshAgent>();
    rigid = GetComponent<engine::Rigidbody>();
    if (!multiTouch) multiTouch = world().FindObjectOfType<MultiTouch>(true);
}

void PlayerController::Init(engine::GameObject* skinPrefab) {
    FindParts(); // the player may still be inactive here: its own Awake comes when it is shown
    if (!agent) agent = GetComponent<engine::NavMeshAgent>();
    if (!rigid) rigid = GetComponent<engine::Rigidbody>();
    engine::Transform* parent = skinParent ? &skinParent->transform() : &transform();
    // Exactly one body: a model left from an earlier dressing goes first.
    if (model_) world().Destroy(model_.get());
    model_ = nullptr;
    engine::GameObject* source = skinPrefab ? skinPrefab : defaultSkin.get();
    if (source) model_ = world().Instantiate(*source, parent);
    if (!model_) world().log().Warning("PlayerController: no skin model to dress the player in");

    skin = nullptr;
    engine::GameObject& dressed = model_ ? *model_ : gameObject(); // an old copy may wait to be destroyed
    for (engine::SkinnedMeshRenderer* r : dressed.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        if (r->gameObject().CompareTag("Skin")) {
            skin = r;
            break;
        }
    if (!skinPrefab && skin) skin->SetMaterialColor(defaulColor);
    if (model_) {
        if (engine::Component* a = FindAnimator(*model_)) animator = a;
        // The carried column rests on the model's hands, so it bobs and sways with the carry clips.
        engine::Transform* hands = model_->transform().Find("Hands");
        LiftLoad* tray = GetComponentInChildren<LiftLoad>(true);
        if (hands && tray) {
            tray->transform().SetParent(hands, false);
            tray->transform().SetLocalPosition(engine::Vector3::zero());
            tray->transform().SetLocalRotation(engine::Quaternion::identity());
        } else if (!hands) {
            world().log().Warning("PlayerController: the skin model \"" + model_->name +
                                  "\" has no Hands; the stack stays where the player template holds it");
        }
    }
    if (stats && stats->truck && stats->truck->dokingSpot) {
        engine::Vector3 p = stats->truck->dokingSpot->transform().position() + transform().forward() * 2.0f;
        transform().SetPosition(p);
    }
}

void PlayerController::Update() {
    GameManager* gm = GameManager::GM();
    if (!gm || !stats) return;
    if (gm->State() == GameState::End) {
        if (gm->winner.get() != stats.get()) setIdleAnimation();
        return;
    }
    if (gm->State() != GameState::Play) return;
    bool held = stats->isStuned || AnimInState(animator.get(), "Push");
    if (held) {
        stunTimer += world().deltaTime();
        float stunTime = stats->stats ? stats->stats->stunTime : 0;
        if (stunTimer > stunTime) {
            stunTimer = 0;
            stats->isStuned = false;
            if (agent) agent->SetEnabled(true);
            if (rigid) rigid->isKinematic = true;
        }
    } else {
        Move();
    }
    AnimationUpdate();
}

void PlayerController::Move() {
    engine::Vector2 j = multiTouch ? multiTouch->Joystick() : engine::Vector2{};
    direction = {j.x, 0, j.y};
    if (direction == engine::Vector3::zero()) return;
    // A touch or a key steers at full length; a gamepad's stick pushed part way walks that much slower
    // and turns the same.
    float deflection = 1;
    if (const float length = direction.magnitude(); length < kFullDeflection) {
        deflection = length;
        direction = direction * (1 / length);
    }
    engine::Vector3 f = transform().forward();
    direction = f + (direction - f) * engine::Clamp(world().deltaTime() * 25.0f, 0.0f, 1.0f);
    transform().SetPosition(transform().position() +
                            direction * stats->speed * world().deltaTime() * deflection);
    transform().SetRotation(engine::Quaternion::LookRotation(direction));
}

void PlayerController::AnimationUpdate() {
    AnimFloat(animator.get(), "Speed", direction == engine::Vector3::zero() ? 0.0f : 1.0f);
    AnimInt(animator.get(), "Stack", stats ? stats->itemStack : 0);
}

void PlayerController::CrushInit() {
    UnitBehaviour::CrushInit();
    if (agent) agent->SetEnabled(false);
    LooseForPush(rigid.get());
}

} // namespace game
