#pragma once
// Everything a run of the game needs around the world: the type registry, the advertising platform and
// the first scene.
#include "engine/ads/simulated_ad_sdk.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/options.h"
#include "engine/platform/shell_facilities.h"
#include "game/bot/player_bot.h"

#include <map>
#include <memory>

namespace game {

class GameSession {
public:
    // false with err set when an option is malformed.
    bool Configure(const engine::RunOptions& opts, const char* argv0, std::string& err);
    engine::World& world() { return *world_; }
    engine::SimulatedAdSdk& ads() { return *ads_; }
    // The facilities of a headless run (null in a window, where the shell has them).
    engine::ShellFacilities* headlessFacilities() { return headless_.get(); }
    // The advertising settings in full, as a recording keeps them (and its replay passes them in --ads).
    const std::string& adsSettings() const { return adsSettings_; }
    // The bot playing the player's part (with --bot), or null.
    PlayerBot* bot() { return bot_.get(); }
    // Whether the run has done what the options asked (--stages N with the bot).
    bool Done() const;
    // Figures of the game for the run's summary line.
    void AddSummary(std::map<std::string, double>& figures) const;
    // Loads the first scene (the boot scene unless the options name another); false, with the reason
    // in startupError(), when it or the content folder cannot be loaded.
    bool LoadFirstScene();
    const std::string& startupError() const { return startupError_; }
    // A scene asked for during play could not be loaded (the reason is the log's last error): there is
    // nothing left to play.
    bool SceneLoadFailed() const;
    // Shows an error that leaves nothing to play on a card that stays (in a window).
    void ShowError(const std::string& title, const std::string& body);
    // In a window: a scene that cannot be loaded during play shows its error on such a card.
    void ShowSceneLoadErrors();
    // Waits for the saves still on their way to the disk and takes in what became of them: the run's
    // end does this before its summary and exit code tell whether the progress was saved.
    void FinishSaves();
    // Progress the last save could not write (the run ends with it unsaved), and why.
    bool ProgressUnsaved() const;
    std::string SaveFailure() const;
    ~GameSession();

    static constexpr const char* kBootScene = "Boot";

private:
    engine::RunOptions opts_;
    engine::TypeRegistry registry_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::PhysicsWorld> physics_;
    std::unique_ptr<engine::Navigation> navigation_;
    std::unique_ptr<engine::SimulatedAdSdk> ads_;
    // Headless runs get the shell's facilities without a window: a phone-sized screen, the touch list
    // (bots touch through it), the UI, and sound that keeps time but makes none.
    std::unique_ptr<engine::ShellFacilities> headless_;
    std::unique_ptr<PlayerBot> bot_;
    std::string startupError_;
    std::string adsSettings_;
};

} // namespace game
