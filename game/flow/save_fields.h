#pragma once
// The members of SaveData as the save file names them, in file order: what the codec writes and reads
// and what `haultown save` dumps and sets.
#include "game/flow/save_data.h"

#include <array>
#include <string_view>

namespace game {

// Exactly one of `asInt`, `asBool` is set, or neither for the rivals array (randAiIndexs).
struct SaveField {
    std::string_view name;
    int SaveData::*asInt;
    bool SaveData::*asBool;

    bool isRivalsArray() const { return asInt == nullptr && asBool == nullptr; }
};

inline constexpr std::array<SaveField, 15> kSaveFields = {{
    {"openStage", &SaveData::openStage, nullptr},
    {"isNewSkin", nullptr, &SaveData::isNewSkin},
    {"isNewCarSkin", nullptr, &SaveData::isNewCarSkin},
    {"skinOpenMask", &SaveData::skinOpenMask, nullptr},
    {"carSkinOpenMask", &SaveData::carSkinOpenMask, nullptr},
    {"skinGetMask", &SaveData::skinGetMask, nullptr},
    {"carSkinGetMask", &SaveData::carSkinGetMask, nullptr},
    {"curSkinIndex", &SaveData::curSkinIndex, nullptr},
    {"curCarSkinIndex", &SaveData::curCarSkinIndex, nullptr},
    {"isMute", nullptr, &SaveData::isMute},
    {"nonVibrate", nullptr, &SaveData::nonVibrate},
    {"diamond", &SaveData::diamond, nullptr},
    {"randStageIndex", &SaveData::randStageIndex, nullptr},
    {"randAiIndexs", nullptr, nullptr},
    {"tutorialDone", nullptr, &SaveData::tutorialDone},
}};

} // namespace game
