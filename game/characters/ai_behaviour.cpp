/*
 * Runs a rival as a state machine: during play Update calls one handler per frame, and the
 * handlers switch states through SetState. The usual round is money, items, truck, with short
 * stops in Idle, which returns to the state it interrupted. FindMoney and FindItem share isTarget:
 * while it is false they choose a spot and set the agent's destination, and SetState clears it to
 * force a new choice. A crush goes around SetState: CrushInit enters Stuned and disables the
 * agent, and SutnedUpdate enables it again and lets DecideState pick what follows.
 */
#include "game/characters/ai_behaviour.h"

#include "engine/core/saturating.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/characters/anim_params.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/world/item_script.h"
#include "game/world/spawn_object.h"
#include "game/world/truck_script.h"

namespace game {

namespace {
// A rival starts this far in front of its truck's docking spot, in world units.
constexpr float kStartInFrontOfDock = 2.0f;
// The pause in Idle before the next decision, in seconds (it ends on the first frame past it).
constexpr float kIdlePauseSeconds = 0.1f;
// A money target, and the docking spot, count as reached this close, in world units.
constexpr float kReached = 1.0f;
// Money at or below this buys nothing worth the trip: a shopping rival goes home.
constexpr int kShoppingMoneyFloor = 4;
} // namespace

void AiBehaviour::Reflect(engine::TypeBuilder<AiBehaviour>& t) {
    t.Base<UnitBehaviour>().Field("isCrush", &AiBehaviour::isCrush).Field("state", &AiBehaviour::state);
}

namespace {
engine::Renderer* SkinRenderer(engine::GameObject& o) {
    for (engine::Renderer* r : o.GetComponentsInChildren<engine::Renderer>(true))
        if (r->gameObject().CompareTag("Skin")) return r;
    return nullptr;
}
} // namespace

UnitType AiBehaviour::kind() const {
    return stats && stats->stats ? stats->stats->type : UnitType::Ai;
}

void AiBehaviour::SetDestination(engine::Vector3 p) {
    if (agent) agent->SetDestination(p);
}

void AiBehaviour::Awake() {
    FindParts();
    agent = GetComponent<engine::NavMeshAgent>();
    if (agent && stats && stats->stats) agent->speed = stats->stats->speed;
    rigid = GetComponent<engine::Rigidbody>();
    skin = SkinRenderer(gameObject());
}

// Records the state being left in prevState, which IdleUpdate goes back to, and sets up the agent,
// timer and animation for the new one. Setting the current state again is not ignored: it restarts
// that state and drops the chosen target.
void AiBehaviour::SetState(AIState s) {
    isTarget = false;
    prevState = state;
    state = s;
    switch (s) {
    case AIState::Idle:
        timer = 0;
        if (agent) agent->isStopped = true;
        isPlayerChase = false;
        setIdleAnimation();
        break;
    case AIState::FindMoney:
    case AIState::FindItem:
    case AIState::GoTruck:
        if (agent) agent->isStopped = false;
        isPlayerChase = false;
        setMoveAnimation();
        break;
    case AIState::Stuned:
        timer = 0;
        isPlayerChase = false;
        break;
    // isPlayerChase stays as it is, because TankTarget has set it just before this switch.
    case AIState::GoCrush:
        isCrush = false;
        if (agent) agent->isStopped = false;
        setMoveAnimation();
        break;
    }
}

void AiBehaviour::Init() {
    SetState(AIState::Idle);
    // SetState has just stored the state before it here, which is Idle on a new rival. Left so,
    // the first pause would lead back into Idle again and again, so the first round is pointed at
    // money.
    prevState = AIState::FindMoney;
    if (stats && stats->truck && stats->truck->dokingSpot) {
        engine::Vector3 p =
            stats->truck->dokingSpot->transform().position() + transform().forward() * kStartInFrontOfDock;
        transform().SetPosition(p);
        if (agent && agent->enabled()) agent->Warp(p);
    }
    if (stats && stats->truck) meshColor = stats->truck->bodyColor;
    if (skin) skin->SetMaterialColor(meshColor);
    if (Stage* stage = Stage::Instance()) {
        LowItems = stage->LowItems;
        MidItems = stage->MidItems;
        HighItems = stage->HighItems;
        if (kind() == UnitType::Ai_Tank) {
            // Emptied first so that a repeated Init does not list a unit twice. The rival itself
            // is left out and the player is added.
            unitList.clear();
            for (auto& ai : stage->Ais)
                if (ai && ai.get() != stats.get()) unitList.push_back(ai);
            if (GameManager* gm = GameManager::GM(); gm && gm->player)
                if (auto* p = gm->player->GetComponent<CharacterStats>()) unitList.emplace_back(p);
        }
    }
}

void AiBehaviour::Update() {
    GameManager* gm = GameManager::GM();
    GameState gs = gm ? gm->State() : GameState::Idle;
    if (gs == GameState::End) {
        // gm cannot be null here, since gs is Idle without a manager. isGameOver makes the stop
        // happen once, and the winner is left out of it.
        if (!isGameOver && gm->winner.get() != stats.get()) {
            isGameOver = true;
            SetDestination(transform().position());
            setIdleAnimation();
        }
    } else if (gs == GameState::Play) {
        switch (state) {
        case AIState::Idle:
            IdleUpdate();
            break;
        case AIState::FindMoney:
            FindMoneyUpdate();
            break;
        case AIState::FindItem:
            FindItemUpdate();
            break;
        case AIState::GoTruck:
            GoTruckUpdate();
            break;
        case AIState::Stuned:
            SutnedUpdate();
            break;
        case AIState::GoCrush:
            TankUpdate();
            break;
        }
    }
    AnimInt(animator.get(), "Stack", stats ? stats->itemStack : 0);
}

void AiBehaviour::IdleUpdate() {
    timer += world().deltaTime();
    if (!(timer > kIdlePauseSeconds)) return;
    // TankTarget both answers and stores the victim in tankTarget, so it has to run before the
    // switch to GoCrush.
    if ((kind() == UnitType::Ai_Tank || kind() == UnitType::Ai_Tank2) && TankTarget()) {
        SetState(AIState::GoCrush);
        if (tankTarget) SetDestination(tankTarget->transform().position());
        return;
    }
    SetState(prevState);
}

void AiBehaviour::FindMoneyUpdate() {
    if (!isTarget) {
        std::vector<engine::Collider*> found;
        if (auto* physics = world().service<engine::PhysicsWorld>()) {
            int layer = world().layers().NameToLayer("Money");
            // A negative layer is skipped because shifting by it would be undefined.
            if (layer >= 0)
                physics->OverlapSphere(transform().position(), searchDistance, found, 1u << layer);
        }
        if (found.empty()) {
            // With nothing in reach the rival heads for the NoMoney object, if there is one;
            // isTarget keeps it from searching again until the next state change.
            if (engine::GameObject* none = world().FindWithTag("NoMoney"))
                SetDestination(none->transform().position());
            isTarget = true;
            return;
        }
        engine::Collider* pick =
            found[static_cast<size_t>(world().random().Range(0, static_cast<int>(found.size())))];
        targetMoney = pick->GetComponentInParent<SpawnObject>();
        if (targetMoney && !targetMoney->myObject) {
            SetState(AIState::Idle);
            return;
        }
        SetDestination(pick->transform().position());
        isTarget = true;
    }
    bool close = agent && engine::Vector3::Distance(transform().position(), agent->destination()) < kReached;
    // The later checks override the earlier ones: carried items send the rival to the truck even
    // when it also has money to spend, and both beat the pause.
    if (!targetMoney || !targetMoney->myObject || close) SetState(AIState::Idle);
    if (stats && stats->stats && stats->money > stats->stats->maximumMoney) SetState(AIState::FindItem);
    if (stats && stats->itemStack != 0) SetState(AIState::GoTruck);
}

namespace {
const ItemInfo* HeldItem(SpawnObject* spot) {
    if (!spot || !spot->myObject) return nullptr;
    auto* item = spot->myObject->GetComponentInChildren<ItemScript>(true);
    return item ? item->info : nullptr;
}
} // namespace

void AiBehaviour::FindItemUpdate() {
    if (!stats || !stats->stats) return;
    const UnitStats& us = *stats->stats;
    GameManager* gm = GameManager::GM();
    int goal = gm && gm->curStageInfo ? gm->curStageInfo->goalScore : 0;
    int truckScore = stats->truck ? stats->truck->currentScore : 0;
    // Ai looks only at the score it carries, Ai_Money also at what its truck holds: with a goal of
    // 100 and 70 on the truck, 31 carried is enough and 30 is not.
    if ((kind() == UnitType::Ai && stats->score > us.maximumScore) ||
        (kind() == UnitType::Ai_Money && engine::AddSaturated(stats->score, truckScore) > goal))
        SetState(AIState::GoTruck);
    if (stats->money <= kShoppingMoneyFloor) SetState(AIState::GoTruck);
    // Money that buys nothing on the shelves would pause and choose again for ever: take home what is
    // carried, or go for money with empty hands.
    if (state == AIState::FindItem) {
        // Minus one stands for shelves without any item. Money is above kShoppingMoneyFloor in
        // this branch, so the comparison below then fails and the rival keeps shopping.
        int cheapest = -1;
        for (const auto* list : {&LowItems, &MidItems, &HighItems})
            for (const auto& spot : *list)
                if (const ItemInfo* info = HeldItem(spot ? spot->GetComponent<SpawnObject>() : nullptr))
                    if (cheapest < 0 || info->price < cheapest) cheapest = info->price;
        if (cheapest > stats->money) SetState(stats->itemStack > 0 ? AIState::GoTruck : AIState::FindMoney);
    }
    if (!isTarget) {
        float r = world().random().Range(0.0f, 1.0f);
        // With lowValueProp 0.5 and midValueProp 0.3, r below 0.5 takes the low list, from there
        // to below 0.8 the middle one, and the rest the high one.
        auto& list =
            r < us.lowValueProp ? LowItems : (r < us.lowValueProp + us.midValueProp ? MidItems : HighItems);
        if (list.empty()) {
            // A failed choice goes through Idle, so the next try comes after the pause instead of
            // in the next frame.
            SetState(AIState::Idle);
            return;
        }
        engine::GameObject* spot =
            list[static_cast<size_t>(world().random().Range(0, static_cast<int>(list.size())))].get();
        targetItem = spot ? spot->GetComponent<SpawnObject>() : nullptr;
        const ItemInfo* info = HeldItem(targetItem.get());
        if (!info) {
            SetState(AIState::Idle);
            return;
        }
        if (stats->money < info->price) {
            SetState(AIState::Idle);
            return;
        }
        SetDestination(spot->transform().position());
        isTarget = true;
    }
    // The spot may have emptied, or filled again with an item dearer than the money in hand (bought on
    // the way, or a new draw): pause and choose again rather than wait at a shelf it cannot pay for.
    const ItemInfo* held = HeldItem(targetItem.get());
    if (!held || stats->money < held->price) SetState(AIState::Idle);
    setMoveAnimation();
}

// Walks to the dock and stops there. Nothing here leaves GoTruck:
// AnimationController::CheckGameOver sets FindMoney after the push into the truck.
void AiBehaviour::GoTruckUpdate() {
    if (!stats || !stats->truck || !stats->truck->dokingSpot || !agent) return;
    engine::Vector3 dest = stats->truck->dokingSpot->transform().position();
    SetDestination(dest);
    if (agent->isStopped) return;
    if (engine::Vector3::Distance(transform().position(), dest) < kReached) agent->isStopped = true;
}

void AiBehaviour::SutnedUpdate() {
    timer += world().deltaTime();
    if (!stats || !stats->stats || !(timer > stats->stats->stunTime)) return;
    stats->isStuned = false;
    // CrushInit disabled the agent. It has to be on again before DecideState sends the rival off,
    // and the body is made kinematic so that forces no longer move it.
    if (agent) {
        agent->SetEnabled(true);
        agent->isStopped = false;
    }
    if (rigid) rigid->isKinematic = true;
    DecideState();
}

// The target moves, so its position is passed on each frame. With an own stack of 5, a target at 3
// is followed, while one that rises to 5 or falls to 0 is given up. SetState cleared isCrush on
// entry, so true here means it was set during this chase.
void AiBehaviour::TankUpdate() {
    if (!tankTarget) {
        SetState(AIState::FindItem);
        return;
    }
    SetDestination(tankTarget->transform().position());
    int own = stats ? stats->itemStack : 0;
    if (tankTarget->itemStack >= own || tankTarget->itemStack == 0 || isCrush) SetState(AIState::FindItem);
}

// The score is tested first, so a full load goes home before any more shopping. Kinds other than
// Ai and Ai_Money do not shop from here: below that score limit they go for money.
void AiBehaviour::DecideState() {
    if (!stats || !stats->stats) return;
    const UnitStats& us = *stats->stats;
    if (stats->score > us.maximumScore)
        SetState(AIState::GoTruck);
    else if ((kind() == UnitType::Ai && stats->money > us.maximumMoney) ||
             (kind() == UnitType::Ai_Money && stats->money > kShoppingMoneyFloor))
        SetState(AIState::FindItem);
    else
        SetState(AIState::FindMoney);
}

// Looks for a victim whose stack is not empty but smaller than its own: 1 to 3 for an own stack of
// 4. Ai_Tank draws at random from unitList, while Ai_Tank2 considers just the player.
bool AiBehaviour::TankTarget() {
    int own = stats ? stats->itemStack : 0;
    if (kind() == UnitType::Ai_Tank) {
        tankTarget = nullptr;
        weakList.clear();
        for (auto& u : unitList)
            if (u && u->itemStack != 0 && u->itemStack < own) weakList.push_back(u);
        if (weakList.empty()) return false;
        tankTarget =
            weakList[static_cast<size_t>(world().random().Range(0, static_cast<int>(weakList.size())))];
        isPlayerChase = tankTarget->stats && tankTarget->stats->type == UnitType::Player;
        return true;
    }
    GameManager* gm = GameManager::GM();
    CharacterStats* p = gm && gm->player ? gm->player->GetComponent<CharacterStats>() : nullptr;
    if (p && p->itemStack != 0 && p->itemStack < own) {
        tankTarget = p;
        isPlayerChase = true;
        return true;
    }
    isPlayerChase = false;
    return false;
}

void AiBehaviour::CrushInit() {
    UnitBehaviour::CrushInit();
    // The entry of Stuned, as if the state had been set.
    isTarget = false;
    prevState = state;
    state = AIState::Stuned;
    timer = 0;
    isPlayerChase = false;
    // An enabled agent would go on steering the rival during the push.
    if (agent) agent->SetEnabled(false);
    LooseForPush(rigid.get());
}

void AiBehaviour::AIStop() {
    if (agent) agent->SetEnabled(false);
}

void AiBehaviour::SetWinAnimation() {
    UnitBehaviour::SetWinAnimation();
    AIStop();
}

void AiBehaviour::SetDeafeatAnimation() {
    AIStop();
    if (!AnimInState(animator.get(), "Stumble")) UnitBehaviour::SetDeafeatAnimation();
}

} // namespace game
