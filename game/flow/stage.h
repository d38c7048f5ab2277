#pragma once
// The description of the loaded stage: goal, rivals, trucks, intro camera path, spawn points by tag,
// the item kinds its spots offer, and the rival templates of random stages.
#include "engine/core/field_traits.h"
#include "game/flow/pool_tag.h"

namespace game {

class CharacterStats;
class TruckScript;

class Stage : public engine::Component {
public:
    int goalScore = 0;
    std::vector<engine::Ref<CharacterStats>> Ais;
    std::vector<engine::Ref<TruckScript>> trucks;
    std::vector<engine::Ref<engine::GameObject>> startCamPos;
    std::vector<engine::Ref<engine::GameObject>> startCamLook;
    int StageNum = 0;
    float scanTime = 2.5f;
    float toPlayerTime = 1.0f;
    static inline engine::Ref<Stage> instance;
    std::vector<engine::Ref<engine::GameObject>> moneys;
    std::vector<engine::Ref<engine::GameObject>> LowItems;
    std::vector<engine::Ref<engine::GameObject>> MidItems;
    std::vector<engine::Ref<engine::GameObject>> HighItems;
    std::vector<PoolTag> lowValues;
    std::vector<PoolTag> MidValues;
    std::vector<PoolTag> HighValues;
    std::vector<engine::Ref<engine::GameObject>> randomPrefAIs;

    static Stage* Instance() { return instance.get(); }

    void Awake() override;
    void Init();
    int ExtraGoalScore() const;
    PoolTag RandLow();
    PoolTag RandMid();
    PoolTag RandHigh();
    std::vector<int> RandAiIndexArr();
    void DeleteAndResetAIs();

    static void Reflect(engine::TypeBuilder<Stage>& t);

private:
    PoolTag Draw(const std::vector<PoolTag>& list, const char* which);
    std::vector<int> randomAiIndexArr;
};

// The goal of a random stage: grows by 5 every 5 stages past the last authored one, from 30 up to 60.
int RandomStageGoal(int lastOpenedStage, int finalStage);

} // namespace game
