/*
 * Compares decoded progress values with their playable ranges and reports or applies the nearest
 * legal value. CheckProgressValues does the comparing, and RepairProgressValues writes its
 * findings back into the record. Random rivals are only judged, not repaired.
 */
#include "game/flow/save_checks.h"

#include "game/flow/game_limits.h"

#include <algorithm>

namespace game {

std::vector<SaveFieldRepair> CheckProgressValues(const SaveData& d, int finalStage) {
    std::vector<SaveFieldRepair> out;
    // A stage of 0 becomes 1 here. The clamped number, not the stored one, decides below whether
    // the stage is random.
    const int stage = std::clamp(d.openStage, kFirstStageNumber, kLastStageNumber);
    if (d.openStage != stage)
        out.push_back(
            {"openStage", d.openStage, stage, "stages run from 1 to " + std::to_string(kLastStageNumber)});
    // Past the last authored stage the scene of a random stage is one of the authored ones; before it
    // the index is not used (the first random stage draws a new one).
    if (stage > finalStage && finalStage >= kFirstStageNumber) {
        // With 17 authored stages, a stored index of 25 becomes 17 and 0 becomes 1.
        const int index = std::clamp(d.randStageIndex, kFirstStageNumber, finalStage);
        if (index != d.randStageIndex)
            out.push_back({"randStageIndex", d.randStageIndex, index,
                           "random stage " + std::to_string(stage) + " reuses an authored stage, 1 to " +
                               std::to_string(finalStage)});
    }
    const int diamond = std::clamp(d.diamond, 0, kMaxDiamonds);
    if (d.diamond != diamond)
        out.push_back(
            {"diamond", d.diamond, diamond, "a balance runs from 0 to " + std::to_string(kMaxDiamonds)});
    return out;
}

std::vector<SaveFieldRepair> RepairProgressValues(SaveData& d, int finalStage) {
    std::vector<SaveFieldRepair> repairs = CheckProgressValues(d, finalStage);
    // Repairs are matched by name, so these strings must equal the ones CheckProgressValues
    // pushes; an unmatched repair would be reported but not applied.
    for (const SaveFieldRepair& r : repairs) {
        if (r.field == "openStage")
            d.openStage = r.now;
        else if (r.field == "randStageIndex")
            d.randStageIndex = r.now;
        else if (r.field == "diamond")
            d.diamond = r.now;
    }
    return repairs;
}

std::string DescribeRepair(const SaveFieldRepair& r) {
    return r.field + " is " + std::to_string(r.was) + ", but " + r.why + ": using " + std::to_string(r.now);
}

std::string CheckRandomRivals(const SaveData& d) {
    if (!d.randAiIndexs) return {};
    constexpr std::size_t kRivals = 3; // a random stage draws one template per rival
    if (d.randAiIndexs->size() != kRivals)
        return "randAiIndexs has " + std::to_string(d.randAiIndexs->size()) +
               " entries, but a random stage draws one per rival: 3, or null before the first";
    // Only the lower bound is tested; the first negative index ends the check.
    for (int i : *d.randAiIndexs)
        if (i < 0) return "randAiIndexs holds " + std::to_string(i) + ", but rival templates count from 0";
    return {};
}

} // namespace game
