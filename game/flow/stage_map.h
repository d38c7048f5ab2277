#pragma once
// Stages written as a small map of the town plus a few settings (content/stages/NAME.map), turned into
// a stage scene when the stage is loaded:
//
//   # Stage 1: money near the start, cheap shops close by, one gentle rival.
//   goal 20                         truck score that wins
//   rivals Ai Ai_Money Ai           the three rivals' kinds, in order
//   low Item_Low_Donut Item_Low_Pizza   item kinds of the low, mid and high shelves
//   mid Item_Mid_Cat
//   high Item_High_Ring
//   pedestrians 4 3                 at most 4 walking, a new one every 3 s
//   scan 2.5                        the intro flight's length in seconds
//   map
//   ################
//   #$..l...m...$..#                one cell is 4 x 4 units; north is up (+z)
//   ...
//   #TTTT..........#                the four truck bays, in the south (world z below -28)
//
// Cells: '#' building, '.' street, '$' money, 'l' 'm' 'h' item shelves, 'T' truck bay, 'N' where rivals
// go when no money is near, 'w' where pedestrians appear, 'o' a street tree.
// The templates the stages use (trucks, rivals by kind), their looks and how their navigation mesh is built
// (NavMeshSurface fields under "navMeshSurface") are named in content/stages/kit.json.
#include "engine/core/world.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game {

struct StageMapResult {
    bool ok = false;
    engine::Json scene;                // the scene, as a scene file holds it
    std::string error;                 // why not, naming the file and line
    std::vector<std::string> warnings; // numbers outside what the game plays, brought inside it
};

// Expands map text; kit is the JSON text of the kit (template names); file and kitFile name the map and
// the kit in messages.
StageMapResult ExpandStageMap(const std::string& name, const std::string& text, const std::string& kit,
                              const std::string& file, const std::string& kitFile);

// Lets the world load "StageN" from content/stages/StageN.map when there is no scene file for it.
void AddStageMapSource(engine::World& world);

} // namespace game
