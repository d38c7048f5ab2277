#pragma once
// The save tool for players and testers:
//   haultown save dump FILE                   prints the record as one line of JSON
//   haultown save write FILE field=value ...  writes a record (fields not named keep their fresh-install
//                                             values; randAiIndexs=1,0,2 or randAiIndexs=null)
#include "game/flow/save_data.h"

#include <ostream>
#include <string>
#include <vector>

namespace game {

// The number of authored stages the tool checks random stages against (the game's default).
inline constexpr int kSaveToolFinalStage = 17;

std::string SaveDataJson(const SaveData& d);
// Applies "field=value"; false with err set when the field or the value is not valid.
bool SetSaveField(SaveData& d, const std::string& assignment, std::string& err);
// Runs the tool on the arguments after "save"; returns the process exit code.
int RunSaveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace game
