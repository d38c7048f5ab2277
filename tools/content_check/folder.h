#pragma once
// Runs every rule over every scene and template of a content folder.
#include "tools/content_check/rules.h"

namespace contentcheck {

// Loads each scene (content/scenes/*.json) and template (content/templates/**/*.json) in a fresh world
// of the game's types and checks it; dataDir is a scratch folder for the save file that scenes read.
Findings CheckContentFolder(const std::string& contentDir, const std::string& dataDir);

} // namespace contentcheck
