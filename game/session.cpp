#include "game/session.h"

#include "engine/ads/ad_card.h"
#include "engine/platform/headless.h"
#include "game/ads/google_mobile_ad_test.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/save_keeper.h"
#include "game/flow/save_system.h"
#include "game/flow/stage.h"
#include "game/flow/stage_map.h"
#include "game/register.h"
#include "game/ui/notice_card.h"
#include "game/world/truck_script.h"

#include <cstdlib>
#include <filesystem>

namespace game {

bool GameSession::Configure(const engine::RunOptions& opts, const char* argv0, std::string& err) {
    opts_ = opts;
    engine::AdSettings ads;
    // Headless runs count advertisement latencies in game time so that they replay exactly.
    ads.clock = opts.headless ? engine::AdClock::Game : engine::AdClock::Wall;
    ads.viewer = opts.headless ? engine::AdViewer::WatchToEnd : engine::AdViewer::User;
    // A replay takes the settings its recording ran with, whatever HT_ADS says now.
    const char* env = opts.replay.empty() ? std::getenv("HT_ADS") : nullptr;
    if (env && *env && !ads.Parse(env, err)) {
        err = "HT_ADS: " + err;
        return false;
    }
    if (!opts.ads.empty() && !ads.Parse(opts.ads, err)) return false;
    // A recorded run counts the advertisements' latencies in game time, so that its replay meets them in
    // the same frames; the settings in full, as a recording keeps them.
    if (!opts.record.empty() || !opts.replay.empty()) ads.clock = engine::AdClock::Game;
    adsSettings_ = opts.replay.empty() ? std::string(opts.headless ? "viewer=watch" : "viewer=user") +
                                             (env && *env ? std::string(",") + env : "") +
                                             (opts.ads.empty() ? "" : "," + opts.ads) + ",clock=game"
                                       : opts.ads;

    RegisterAllTypes(registry_);
    world_ = std::make_unique<engine::World>(registry_, opts.seed);
    world_->log().SetQuiet(opts.quiet);
    world_->SetContentDir(engine::ResolveContentDir(opts, argv0, HT_CONTENT_DIR));
    world_->SetDataDir(engine::ResolveDataDir(opts));
    AddStageMapSource(*world_);
    if (opts.headless) {
        headless_ = std::make_unique<engine::ShellFacilities>(world_->log());
        headless_->Attach(*world_);
    }
    // Physics first: navigation then moves the agents at the start of each physics step.
    physics_ = std::make_unique<engine::PhysicsWorld>(*world_);
    navigation_ = std::make_unique<engine::Navigation>(*world_);

    ads_ = std::make_unique<engine::SimulatedAdSdk>(ads);
    world_->SetService<engine::AdSdk>(ads_.get());
    world_->SetService<engine::SimulatedAdSdk>(ads_.get());
    // The card that shows an advertisement full screen lives for the whole run.
    engine::GameObject* card = world_->CreateGameObject("(ads) Card");
    card->AddComponent<engine::AdCard>();
    world_->DontDestroyOnLoad(card);
    engine::SimulatedAdSdk* sdk = ads_.get();
    engine::World* w = world_.get();
    world_->AddSystem(engine::Phase::FrameStart, [sdk, w] { sdk->AdvanceGameTime(w->unscaledDeltaTime()); });
    if (opts.bot || !opts.botProfile.empty()) {
        std::optional<BotProfile> profile = FindBotProfile(opts.botProfile);
        if (!profile) {
            err = "unknown bot profile \"" + opts.botProfile + "\" (there are " + BotProfileNames() + ")";
            return false;
        }
        if (!opts.bot) {
            err = "--bot-profile needs --bot";
            return false;
        }
        // After the touch list is made for the frame: the bot's fingers count from the next one.
        bot_ = std::make_unique<PlayerBot>(*world_, *profile);
        PlayerBot* b = bot_.get();
        world_->AddSystem(engine::Phase::FrameStart, [b] { b->Step(); });
    }
    return true;
}

bool GameSession::Done() const {
    // The last stage counts once its result is settled (the reward paid and saved, the next screen up).
    return bot_ && opts_.stages && bot_->stagesEnded() >= *opts_.stages &&
           (bot_->records().empty() || bot_->records().back().settled);
}

void GameSession::AddSummary(std::map<std::string, double>& figures) const {
    if (bot_) {
        figures["stages_ended"] = bot_->stagesEnded();
        figures["stages_won"] = bot_->stagesWon();
    }
    if (SaveKeeper* keeper = SaveKeeper::Find(*world_)) {
        figures["saves_failed"] = keeper->failedSaves;
        figures["progress_unsaved"] = keeper->unsaved ? 1 : 0;
    }
    if (GameManager* gm = GameManager::GM()) {
        figures["next_stage"] = gm->lastOpenedStage;
        figures["diamonds"] = gm->Diamond();
        figures["game_state"] = static_cast<int>(gm->State());
        if (gm->player)
            if (auto* me = gm->player->GetComponent<CharacterStats>()) {
                figures["player_money"] = me->money;
                figures["player_stack"] = me->itemStack;
            }
        if (gm->curStageInfo)
            for (size_t i = 0; i < gm->curStageInfo->trucks.size(); ++i)
                if (auto& t = gm->curStageInfo->trucks[i])
                    figures["truck" + std::to_string(i) + "_score"] = t->currentScore;
    }
}

bool GameSession::LoadFirstScene() {
    const std::string first = opts_.scene.empty() ? kBootScene : opts_.scene;
    std::error_code ec;
    if (!std::filesystem::is_directory(world_->contentDir(), ec)) {
        startupError_ = "the content folder " + world_->contentDir() + " does not exist or is not a folder";
        return false;
    }
    if (world_->LoadSceneNow(first)) return true;
    startupError_ = world_->log().lastError();
    return false;
}

bool GameSession::SceneLoadFailed() const {
    return world_->failedSceneLoads() > 0;
}

void GameSession::ShowError(const std::string& title, const std::string& body) {
    engine::GameObject* o = world_->CreateGameObject("(session) Error");
    world_->DontDestroyOnLoad(o);
    o->AddComponent<NoticeCard>()->ShowError(title, body);
}

void GameSession::ShowSceneLoadErrors() {
    world_->AddSystem(engine::Phase::FrameStart, [this, shown = 0]() mutable {
        if (world_->failedSceneLoads() <= shown) return;
        shown = world_->failedSceneLoads();
        ShowError("Part of the game is missing",
                  world_->log().lastError() + "\n\nReinstall the game, or start it with --content and a "
                                              "complete content folder.");
    });
}

void GameSession::FinishSaves() {
    SaveSystem::FinishSaves(*world_);
}

bool GameSession::ProgressUnsaved() const {
    SaveKeeper* keeper = SaveKeeper::Find(*world_);
    return keeper && keeper->unsaved;
}

std::string GameSession::SaveFailure() const {
    SaveKeeper* keeper = SaveKeeper::Find(*world_);
    return keeper ? keeper->lastFailure : std::string();
}

GameSession::~GameSession() {
    // The platform's thread may still raise events: forget the advertisements first, then stop it, and
    // only then the world whose log the events write to.
    GoogleMobileADTest::Reset();
    bot_.reset();
    if (world_) {
        world_->SetService<engine::AdSdk>(nullptr);
        world_->SetService<engine::SimulatedAdSdk>(nullptr);
    }
    ads_.reset();
    navigation_.reset();
    physics_.reset();
    headless_.reset();
    world_.reset();
}

} // namespace game
