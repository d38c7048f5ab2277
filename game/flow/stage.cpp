/*
 * Publishes the loaded stage, gathers its spawn points and answers random draws of item kinds and
 * rivals. Awake sets the shared instance and fills the tagged lists. Init acts on random stages
 * only: it takes the drawn indices from the game manager, swaps the rivals and then replaces the
 * goal.
 */
#include "game/flow/stage.h"

#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/world/truck_script.h"

#include <algorithm>

namespace game {

// The names are the keys ExpandStageMap writes for its Stage component, so a rename has to be made
// on both sides. Each Range bounds the field named just before it.
void Stage::Reflect(engine::TypeBuilder<Stage>& t) {
    t.Field("goalScore", &Stage::goalScore)
        .Range(1, kMaxGoalScore)
        .Field("Ais", &Stage::Ais)
        .Field("trucks", &Stage::trucks)
        .Field("startCamPos", &Stage::startCamPos)
        .Field("startCamLook", &Stage::startCamLook)
        .Field("StageNum", &Stage::StageNum)
        .Field("scanTime", &Stage::scanTime)
        .Range(kMinFlightSeconds, kMaxFlightSeconds)
        .Field("toPlayerTime", &Stage::toPlayerTime)
        .Range(kMinFlightSeconds, kMaxFlightSeconds)
        .Field("lowValues", &Stage::lowValues)
        .Field("MidValues", &Stage::MidValues)
        .Field("HighValues", &Stage::HighValues)
        .Field("randomPrefAIs", &Stage::randomPrefAIs);
}

namespace {
std::vector<engine::Ref<engine::GameObject>> Tagged(engine::World& w, const char* tag) {
    std::vector<engine::Ref<engine::GameObject>> out;
    for (engine::GameObject* o : w.FindGameObjectsWithTag(tag))
        out.emplace_back(o);
    return out;
}
} // namespace

void Stage::Awake() {
    instance = this;
    moneys = Tagged(world(), "Money");
    LowItems = Tagged(world(), "LowItem");
    MidItems = Tagged(world(), "MidItem");
    HighItems = Tagged(world(), "HighItem");
}

// Without a game manager, or on an ordinary stage, the authored rivals and goal stay. The indices
// must be stored before DeleteAndResetAIs, which reads them; with none drawn it leaves the rivals
// alone.
void Stage::Init() {
    GameManager* gm = GameManager::GM();
    if (!gm || !gm->IsRandStage()) return;
    randomAiIndexArr = gm->randStageInfo.randAiIndex.value_or(std::vector<int>{});
    DeleteAndResetAIs();
    goalScore = ExtraGoalScore();
}

// Integer division makes the steps: 12 stages past the final one give 12 / 5 * 5 + 30 = 40, and
// from 30 past it the cap of 60 holds.
int RandomStageGoal(int lastOpenedStage, int finalStage) {
    const long long d = static_cast<long long>(lastOpenedStage) - finalStage;
    const long long v = (d / 5) * 5 + 30;
    return static_cast<int>(std::min<long long>(v, 60));
}

int Stage::ExtraGoalScore() const {
    GameManager* gm = GameManager::GM();
    return gm ? RandomStageGoal(gm->lastOpenedStage, gm->finalStage) : goalScore;
}

PoolTag Stage::Draw(const std::vector<PoolTag>& list, const char* which) {
    if (list.empty()) {
        // A stage without kinds for this class offers the first kind of the class rather than failing.
        world().log().Error(engine::Cat("Stage \"", gameObject().name, "\" has no ", which, " item kinds"));
        return PoolTag::Item_Low_Donut;
    }
    // The size is passed as the upper bound, so this counts on Range leaving that bound out.
    return list[static_cast<size_t>(world().random().Range(0, static_cast<int>(list.size())))];
}

PoolTag Stage::RandLow() {
    return Draw(lowValues, "low");
}
PoolTag Stage::RandMid() {
    return Draw(MidValues, "mid");
}
PoolTag Stage::RandHigh() {
    return Draw(HighValues, "high");
}

// The draws are independent, so the same template can come up more than once.
std::vector<int> Stage::RandAiIndexArr() {
    std::vector<int> out(3);
    for (int& i : out)
        i = world().random().Range(0, static_cast<int>(randomPrefAIs.size()));
    return out;
}

void Stage::DeleteAndResetAIs() {
    for (size_t i = 0; i < Ais.size(); ++i) {
        if (i >= randomAiIndexArr.size()) {
            world().log().Error(engine::Cat("Random stage: no rival drawn for slot ", i));
            // Later slots have no index either, so the loop ends; a bad index below skips only its
            // own slot.
            break;
        }
        int index = randomAiIndexArr[i];
        if (index < 0 || index >= static_cast<int>(randomPrefAIs.size()) ||
            !randomPrefAIs[static_cast<size_t>(index)]) {
            world().log().Error(engine::Cat("Random stage: rival template ", index, " does not exist"));
            continue;
        }
        engine::GameObject* tmpl = randomPrefAIs[static_cast<size_t>(index)].get();
        engine::GameObject* copy = world().Instantiate(*tmpl, &transform());
        copy->transform().SetLocalPosition(tmpl->transform().localPosition());
        copy->transform().SetLocalRotation(tmpl->transform().localRotation());
        copy->name = engine::Cat("(random)", i, "_", tmpl->name);
        // The old rival is switched off, not destroyed, and this has to happen before the slot is
        // overwritten with the copy.
        if (Ais[i]) Ais[i]->gameObject().SetActive(false);
        Ais[i] = copy->GetComponent<CharacterStats>();
    }
}

} // namespace game
