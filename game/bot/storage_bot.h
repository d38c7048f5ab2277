#pragma once
// The bot's visits to the skin storages, through the same touches a player makes: it closes the new-skin
// popup with OK, and after a win, when it holds the price of a skin that is for sale, it goes to the main
// screen, opens that storage, taps the skin, buys it, taps it again to wear it and goes back.
#include "engine/core/game_object.h"
#include "engine/core/vector.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class World;
} // namespace engine

namespace game {

class GameManager;
class StorageButtonGroup;

// The skins owned (opened and bought) in both storages, by their templates' names, characters first.
std::vector<std::string> OwnedSkins(const GameManager& gm);

class StorageBot {
public:
    explicit StorageBot(engine::World& world) : world_(world) {}
    // One frame. True when it tapped or is on its way to or through a storage: the player bot then does
    // nothing else this frame.
    bool Step();
    int skinsBought() const { return bought_; }

private:
    enum class Trip { None, ToMain, InStorage };
    bool Tap(engine::Button* b);
    bool ShopInStorage(GameManager& gm, StorageButtonGroup& storage);
    StorageButtonGroup* StorageWithSkinForSale(const GameManager& gm) const;

    engine::World& world_;
    Trip trip_ = Trip::None;
    int tripFrames_ = 0;
    long long finger_ = -1;
    engine::Vector2 at_;
    int wait_ = 0;
    int bought_ = 0;
};

} // namespace game
