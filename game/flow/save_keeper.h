#pragma once
// Keeps the progress when the save file cannot be written (a read-only or full disk, a file where the
// data folder should be): the record of the failed save lives on across scene loads and stands in for
// the file when the next "Game" reads it, every later save tries the disk again, and the player is told
// once, on a card over the screen, that progress is not being saved and where.
#include "engine/core/field_traits.h"
#include "game/flow/save_data.h"

#include <optional>
#include <string>

namespace game {

class NoticeCard;

class SaveKeeper final : public engine::Component {
public:
    // The progress the last save could not write; none once a save reached the disk.
    std::optional<SaveData> unsaved;
    int failedSaves = 0;     // in this run
    std::string lastFailure; // the log line of the last failed save
    bool told = false;       // the player has been shown the card

    // The keeper of this run, or null while every save has worked.
    static SaveKeeper* Find(engine::World& world);
    // The keeper, made (kept across scene loads) on first use.
    static SaveKeeper& Get(engine::World& world);

    // The card that tells the player (made with the keeper).
    NoticeCard* notice() const;
};

} // namespace game
