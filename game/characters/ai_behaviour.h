#pragma once
// A rival: gathers money, buys items at random spots, delivers to its truck and, for the two hunting
// kinds, chases carriers of smaller stacks. It moves only through its navigation agent.
#include "game/characters/unit_behaviour.h"
#include "game/characters/unit_stats.h"

#include <span>

namespace engine {
class NavMeshAgent;
class Rigidbody;
class Renderer;
} // namespace engine

namespace game {

class SpawnObject;

enum class AIState : int { Idle = 0, FindMoney = 1, FindItem = 2, GoTruck = 3, Stuned = 4, GoCrush = 5 };
inline constexpr engine::EnumEntry<AIState> kAIStateNames[] = {
    {"Idle", AIState::Idle},       {"FindMoney", AIState::FindMoney}, {"FindItem", AIState::FindItem},
    {"GoTruck", AIState::GoTruck}, {"Stuned", AIState::Stuned},       {"GoCrush", AIState::GoCrush}};
constexpr std::span<const engine::EnumEntry<AIState>> EnumEntries(AIState) {
    return kAIStateNames;
}

class AiBehaviour : public UnitBehaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> LowItems, MidItems, HighItems;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Rigidbody> rigid;
    AIState state = AIState::Idle;
    AIState prevState = AIState::Idle;
    std::vector<engine::Ref<CharacterStats>> unitList;
    std::vector<engine::Ref<CharacterStats>> weakList;
    engine::Ref<CharacterStats> tankTarget;
    bool isCrush = false;
    bool isPlayerChase = false;
    engine::Ref<engine::Renderer> skin;

    AIState State() const { return state; }
    void SetState(AIState s);

    void Awake() override;
    void Init() override;
    void Update() override;
    void CrushInit();
    void AIStop();
    void SetWinAnimation();
    void SetDeafeatAnimation();
    void DecideState();
    void IdleUpdate();
    void FindMoneyUpdate();
    void SutnedUpdate();

    static void Reflect(engine::TypeBuilder<AiBehaviour>& t);

private:
    void FindItemUpdate();
    void GoTruckUpdate();
    void TankUpdate();
    bool TankTarget();
    UnitType kind() const;
    void SetDestination(engine::Vector3 p);

    float searchDistance = 8.5f; // radius of the money search, in world units
    bool isTarget = false;
    engine::Ref<SpawnObject> targetMoney;
    engine::Ref<SpawnObject> targetItem;
    float timer = 0; // seconds spent in Idle or Stuned
    bool isGameOver = false;
};

} // namespace game
