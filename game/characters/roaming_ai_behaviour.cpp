/*
 * Walks pedestrians between randomly drawn targets and swaps one for a ragdoll when the player
 * runs into it with a big stack. The spawner's Update takes a pedestrian from the pool, places it
 * and calls Init; from then on the pedestrian's own Update steps Walk. A knock-down lowers the
 * spawner's currentNum, so that a replacement can come, and hands the pedestrian back to the pool.
 * Since both kinds of object are used again, Init and AiRagdoll::OnEnable have to clear what the
 * last use left behind.
 */
#include "game/characters/roaming_ai_behaviour.h"

#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/audio/sound_manager.h"
#include "game/camera/camera_move.h"
#include "game/characters/anim_params.h"
#include "game/characters/character_stats.h"
#include "game/characters/player_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_object_pool.h"
#include "game/flow/stage.h"

namespace game {

namespace {
// A walking target counts as reached this close, in world units.
constexpr float kReachedTarget = 1.5f;
// A stage pedestrian's next target: a low-value shelf below this draw of [0, 1], a mid-value one below
// the next, a high-value one below the third, otherwise a money spot (chances 0.3, 0.3, 0.3, 0.1).
constexpr float kLowShelfBelow = 0.3f, kMidShelfBelow = 0.6f, kHighShelfBelow = 0.9f;
// The player knocks a pedestrian down when its stack count is above this.
constexpr int kKnockDownAboveStack = 5;
// The knock's impulse on the ragdoll's spine (unit mass times units per second): this much along the
// way from the player to the pedestrian, plus an upward throw.
constexpr float kKnockImpulse = 400.0f, kKnockUpImpulse = 500.0f;
// The camera's shake at a knock-down: power (units), length and cool-down (seconds).
constexpr float kKnockShakePower = 0.7f, kKnockShakeSeconds = 0.2f, kKnockShakeCooldownSeconds = 0.1f;
} // namespace

void RoamingAiBehaviour::Reflect(engine::TypeBuilder<RoamingAiBehaviour>& t) {
    t.Base<UnitBehaviour>()
        .Field("isForMain", &RoamingAiBehaviour::isForMain)
        .Field("wayPoints", &RoamingAiBehaviour::wayPoints);
}

void SpawnRoamingAI::Reflect(engine::TypeBuilder<SpawnRoamingAI>& t) {
    t.Field("isForMain", &SpawnRoamingAI::isForMain)
        .Field("maxNum", &SpawnRoamingAI::maxNum)
        .Range(0, kMaxPedestrians)
        .Field("wayPoints", &SpawnRoamingAI::wayPoints)
        .Field("aiSpawnZone", &SpawnRoamingAI::aiSpawnZone)
        .Field("parent", &SpawnRoamingAI::parent)
        .Field("delay", &SpawnRoamingAI::delay)
        .Range(kMinSpawnDelay, kMaxSpawnDelay);
}

void AiRagdoll::Reflect(engine::TypeBuilder<AiRagdoll>& t) {
    t.Field("spine", &AiRagdoll::spine);
}

void RoamingAiBehaviour::Awake() {
    FindParts();
    agent = GetComponent<engine::NavMeshAgent>();
    if (agent) {
        agent->updateUpAxis = true;
        if (stats && stats->stats) agent->speed = stats->stats->speed;
    }
    AnimInt(animator.get(), "Stack", 0);
    AnimFloat(animator.get(), "Speed", 1);
}

// Runs each time the spawner hands a pedestrian out. Sending the agent to where it already stands
// drops an old route, and clearing isTarget makes the next Walk draw a fresh target.
void RoamingAiBehaviour::Init(bool forMain, const std::vector<engine::Ref<engine::GameObject>>& points) {
    isForMain = forMain;
    if (isForMain) {
        wayPoints = points;
    } else if (Stage* s = Stage::Instance()) {
        moneys = s->moneys;
        LowItems = s->LowItems;
        MidItems = s->MidItems;
        HighItems = s->HighItems;
    }
    AnimFloat(animator.get(), "Speed", 1);
    if (agent) agent->SetDestination(transform().position());
    isTarget = false;
}

// On the main screen it walks whatever the game state. On a stage it draws targets only during
// Play and is stopped at End; in other states, or without a GameManager, nothing is changed.
void RoamingAiBehaviour::Update() {
    if (isForMain) {
        Walk();
        return;
    }
    GameManager* gm = GameManager::GM();
    GameState gs = gm ? gm->State() : GameState::Idle;
    if (gs == GameState::End) {
        AnimFloat(animator.get(), "Speed", 0);
        if (agent) agent->SetDestination(transform().position());
    } else if (gs == GameState::Play) {
        Walk();
    }
}

void RoamingAiBehaviour::Walk() {
    if (isTarget) {
        // A target that no longer exists counts as reached. The next one is drawn a frame later,
        // because this branch returns either way.
        if (!target || engine::Vector3::Distance(transform().position(), target->transform().position()) <
                           kReachedTarget)
            isTarget = false;
        return;
    }
    engine::Random& rnd = world().random();
    const std::vector<engine::Ref<engine::GameObject>>* list = &wayPoints;
    if (!isForMain) {
        float r = rnd.Range(0.0f, 1.0f);
        // A draw of 0.45 fails the first test and passes the second, giving a mid-value shelf;
        // 0.95 passes none and gives a money spot.
        list = r < kLowShelfBelow    ? &LowItems
               : r < kMidShelfBelow  ? &MidItems
               : r < kHighShelfBelow ? &HighItems
                                     : &moneys;
    }
    // An empty list has no index to draw. isTarget stays false, so the next frame draws again and
    // may land on another list.
    if (list->empty()) return;
    target = (*list)[static_cast<size_t>(rnd.Range(0, static_cast<int>(list->size())))];
    if (agent && agent->enabled() && target) {
        isTarget = true;
        agent->SetDestination(target->transform().position());
    }
}

void RoamingAiBehaviour::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject) return;
    auto* player = collision.gameObject->GetComponentInParent<PlayerController>(true);
    // The limit itself is harmless: a stack of 5 leaves the pedestrian walking, 6 knocks it down.
    if (!player || !player->stats || player->stats->itemStack <= kKnockDownAboveStack) return;
    engine::Vector3 d = (transform().position() - player->transform().position()).normalized();
    // With the player at (0, 0, 0) and the pedestrian at (3, 0, 4), d is (0.6, 0, 0.8) and the
    // knock (240, 500, 320).
    engine::Vector3 knock{kKnockImpulse * d.x, kKnockUpImpulse + kKnockImpulse * d.y, kKnockImpulse * d.z};
    GameObjectPool* pool = GameObjectPool::Instance(world());
    if (!pool) return;
    // When the pool has no ragdoll to give, the pedestrian still disappears and is still counted
    // out below.
    if (engine::GameObject* r = pool->GetObject(PoolTag::Ragdoll)) {
        ragdoll = r->GetComponent<AiRagdoll>();
        r->transform().SetPositionAndRotation(transform().position(), transform().rotation());
        if (ragdoll && ragdoll->spine) ragdoll->spine->AddForce(knock);
        for (engine::Collider* c : r->GetComponentsInChildren<engine::Collider>(true))
            c->isTrigger = true;
    }
    // The spawner is searched for up the parent chain, so the object set as its parent field must
    // be the spawner's own or sit below it; otherwise currentNum would not fall.
    if (auto* spawner = GetComponentInParent<SpawnRoamingAI>(true)) spawner->currentNum--;
    pool->ReturnObject(PoolTag::RoamingAI, &gameObject());
    if (SoundManager* sm = SoundManager::Instance()) sm->PlayAiCrush();
    if (CameraMove* cam = world().FindObjectOfType<CameraMove>())
        cam->ShakeCamera(kKnockShakePower, kKnockShakeSeconds, kKnockShakeCooldownSeconds);
    gameObject().SetActive(false);
}

void SpawnRoamingAI::Update() {
    GameManager* gm = GameManager::GM();
    if (currentNum >= maxNum || (gm && gm->State() == GameState::End)) return;
    // The timer stands still while the place count is full, so a freed place waits a whole delay
    // before it is filled.
    timer += world().deltaTime();
    if (!(timer > delay)) return;
    timer = 0;
    GameObjectPool* pool = GameObjectPool::Instance(world());
    engine::GameObject* o = pool ? pool->GetObject(PoolTag::RoamingAI) : nullptr;
    // Only a pedestrian the pool handed out counts; without one the place stays free for the next try.
    if (!o) return;
    currentNum++;
    o->transform().SetParent(parent ? &parent->transform() : &transform(), true);
    if (!aiSpawnZone.empty())
        if (auto& zone = aiSpawnZone[static_cast<size_t>(
                world().random().Range(0, static_cast<int>(aiSpawnZone.size())))])
            o->transform().SetPosition(zone->transform().position());
    // The agent is enabled first, since Walk gives targets only to an enabled one, and warped to
    // the spawn zone before Init sets its destination from that position.
    if (auto* agent = o->GetComponent<engine::NavMeshAgent>()) {
        agent->SetEnabled(true);
        agent->Warp(o->transform().position());
    }
    if (auto* walker = o->GetComponent<RoamingAiBehaviour>()) walker->Init(isForMain, wayPoints);
}

// The pose is recorded once, before any throw has moved the limbs; OnEnable relies on it.
void AiRagdoll::Awake() {
    for (engine::Rigidbody* rb : gameObject().GetComponentsInChildren<engine::Rigidbody>(true))
        rest.push_back({rb, rb->transform().localPosition(), rb->transform().localRotation()});
}

void AiRagdoll::OnEnable() {
    // Without this reset a reused ragdoll would start with its old time already past disapearTime
    // and go straight back to the pool.
    timer = 0;
    // A ragdoll back from the pool lies where its last throw left its limbs: assemble it again.
    for (LimbPose& limb : rest) {
        if (!limb.body) continue;
        limb.body->transform().SetLocalPosition(limb.position);
        limb.body->transform().SetLocalRotation(limb.rotation);
        // Speed left from the last throw would pull the reassembled limbs apart again.
        limb.body->SetVelocity({});
        limb.body->SetAngularVelocity({});
    }
}

void AiRagdoll::Update() {
    timer += world().deltaTime();
    if (timer > disapearTime)
        if (GameObjectPool* pool = GameObjectPool::Instance(world()))
            pool->ReturnObject(PoolTag::Ragdoll, &gameObject());
}

} // namespace game
