#pragma once
// The player's character: walks by the virtual joystick, is held while stunned or pushing its stack
// into its truck, and is dressed in the chosen skin at the start of a stage.
#include "game/characters/unit_behaviour.h"

namespace engine {
class NavMeshAgent;
class Rigidbody;
class SkinnedMeshRenderer;
} // namespace engine

namespace game {

class MultiTouch;

class PlayerController : public UnitBehaviour {
public:
    engine::Ref<MultiTouch> multiTouch;
    float stunTimer = 0;
    engine::Ref<engine::GameObject> defaultSkin;
    engine::Ref<engine::GameObject> skinParent;
    engine::Ref<engine::SkinnedMeshRenderer> skin;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Rigidbody> rigid;
    engine::Color defaulColor = engine::Color::white();

    void Awake() override;
    void Update() override;
    // Dresses the player in the skin template (null: the default body) and puts it at its truck.
    void Init(engine::GameObject* skinPrefab);
    void CrushInit();
    void Move();
    void AnimationUpdate();
    engine::Vector3 walkingDirection() const { return direction; }

    static void Reflect(engine::TypeBuilder<PlayerController>& t);

    // The model dressed by Init (the chosen skin's copy or the default body).
    engine::GameObject* model() const { return model_.get(); }

private:
    engine::Vector3 direction;
    engine::Ref<engine::GameObject> model_;
};

} // namespace game
