#pragma once
#include <optional>
#include <vector>

namespace game {

// The scene and rivals of the current random stage (a value, copied whole).
struct RandomStageInfo {
    int randStageIndex = 0; // authored stage scene reused, 1 to finalStage
    std::optional<std::vector<int>>
        randAiIndex; // per rival, an index into Stage::randomPrefAIs; none at first

    bool operator==(const RandomStageInfo&) const = default;
};

} // namespace game
