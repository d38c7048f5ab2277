/*
 * Walks a content folder and gathers everything the rules object to in one Findings list. The
 * project settings are checked first, then the scenes and stage maps, then the templates, each in
 * a CheckWorld of its own whose logged errors become findings as well. The order within a file
 * matters: load, move the logged errors over with Report, then run the rules on what was loaded.
 * Stage scenes also get a navigation service before loading, so that walks through them can be
 * tested.
 */
#include "tools/content_check/folder.h"

#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage_map.h"
#include "game/flow/start_game.h"
#include "game/register.h"
#include "game/session.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace contentcheck {

namespace fs = std::filesystem;

namespace {

const engine::TypeRegistry& Registry() {
    // Built on first use and shared by every CheckWorld, so the types are registered once however
    // many files there are.
    static const engine::TypeRegistry r = [] {
        engine::TypeRegistry reg;
        game::RegisterAllTypes(reg);
        return reg;
    }();
    return r;
}

// A world for one file, whose errors become findings.
struct CheckWorld {
    engine::World world{Registry(), 1};
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::Navigation> navigation;
    std::vector<std::string> errors;
    CheckWorld(const std::string& contentDir, const std::string& dataDir) {
        // Set before the folders are, so errors from reading them are caught too; the first Report
        // in CheckContentFolder relies on that. The sink holds this, so a CheckWorld must stay
        // where it was built.
        world.log().SetSink([this](engine::LogLevel l, std::string_view t) {
            if (l == engine::LogLevel::Error) errors.emplace_back(t);
        });
        world.SetDataDir(dataDir);
        world.SetContentDir(contentDir);
        physics = std::make_unique<engine::PhysicsWorld>(world);
    }
    ~CheckWorld() {
        // Both were built on the world and so go before it. Doing it here, ahead of the members'
        // own destruction, means errors still exists if either logs while closing.
        navigation.reset();
        physics.reset();
    }
    // Hands the collected errors over under the file's name and empties the list, so a second call
    // for the same file adds just what was logged since.
    void Report(const std::string& where, Findings& out) {
        for (auto& e : errors)
            out.Add(where, e);
        errors.clear();
    }
};

// "Stage1", "Stage2", ...: the playable stages ("Stage0" is the main screen's backdrop).
bool IsStageScene(const std::string& name) {
    const std::string prefix = "Stage";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    // Refuses any number with a leading zero, so "Stage01" is no stage either. "Stage12" passes;
    // "Stage" and "Stage1b" do not.
    if (name[prefix.size()] == '0') return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// The content files of a folder by name (without the extension); an entry with the extension that is
// not a file (a folder "Game.json", say) is reported, since the game cannot read it.
std::vector<std::string> NamesUnder(const fs::path& dir, const std::string& shown, Findings& out,
                                    const char* extension = ".json") {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that is absent gives no names and no finding; required files are checked for by
    // name elsewhere.
    if (!fs::is_directory(dir, ec)) return names;
    for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
        if (e.path().extension() != extension) continue;
        const std::string rel = fs::relative(e.path(), dir).generic_string();
        if (e.is_regular_file())
            names.push_back(fs::path(rel).replace_extension().generic_string());
        else
            out.Add(shown + "/" + rel, "is not a file (a folder?): the game cannot read it");
    }
    // Directory iteration has no fixed order; sorting makes the findings come out the same on each
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

// With an error code, a path that cannot be examined counts as no file instead of throwing.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Scenes the game cannot start without: it boots into one, which loads the other two.
void CheckStartScenes(const fs::path& content, Findings& out) {
    for (const char* name : {game::GameSession::kBootScene, "Game", "Stage0"}) {
        const std::string rel = std::string("scenes/") + name + ".json";
        if (!IsFile(content / rel)) out.Add(rel, "missing: the game cannot start without this scene");
    }
}

// Every stage from 1 to finalStage is played, as a scene file or as a stage map.
void CheckStageCount(const fs::path& content, int finalStage, Findings& out) {
    for (int n = 1; n <= finalStage; ++n) {
        const std::string name = "Stage" + std::to_string(n);
        if (!IsFile(content / "scenes" / (name + ".json")) && !IsFile(content / "stages" / (name + ".map")))
            out.Add("stages/" + name + ".map",
                    engine::Cat("missing: GameManager.finalStage is ", finalStage, ", so stage ", n,
                                " is played (a stage map or scenes/", name, ".json)"));
    }
}

} // namespace

Findings CheckContentFolder(const std::string& contentDir, const std::string& dataDir) {
    Findings out;
    {
        // The block ends this world before the first scene's is made.
        CheckWorld w(contentDir, dataDir);
        w.Report("project.json", out);
        CheckProject(w.world, out);
    }
    // Scene files, then the stages written as maps (expanded as the game expands them).
    const fs::path content(contentDir);
    CheckStartScenes(content, out);
    struct SceneFile {
        std::string name;  // as the game loads it
        std::string where; // the file, for the findings
    };
    std::vector<SceneFile> scenes;
    for (const std::string& name : NamesUnder(content / "scenes", "scenes", out))
        scenes.push_back({name, "scenes/" + name + ".json"});
    for (const std::string& name : NamesUnder(content / "stages", "stages", out, ".map"))
        scenes.push_back({name, "stages/" + name + ".map"});
    // A fresh world for each file, because the rules search the whole world by type and tag, and
    // objects left from another scene would answer for missing ones.
    for (const SceneFile& scene : scenes) {
        const std::string& name = scene.name;
        const std::string& where = scene.where;
        CheckWorld w(contentDir, dataDir);
        game::AddStageMapSource(w.world);
        if (IsStageScene(name)) w.navigation = std::make_unique<engine::Navigation>(w.world);
        if (!w.world.LoadSceneNow(name)) {
            // The general message is for a load that failed silently; otherwise the logged errors
            // say more. Nothing is left to check after that, so the loop moves on.
            if (w.errors.empty()) out.Add(where, "the scene does not load");
            w.Report(where, out);
            continue;
        }
        w.Report(where, out);
        size_t roots = 0;
        w.world.ForEachObject([&](engine::GameObject& o) {
            // CheckTree searches downwards by itself, so it gets the roots alone. Passing children
            // too would repeat their findings at every level.
            if (!o.transform().parent()) {
                roots++;
                CheckTree(w.world, o, where, out);
            }
            return true;
        });
        if (roots == 0) out.Add(where, "the scene has no objects");
        if (name == game::GameSession::kBootScene && !w.world.FindObjectOfType<game::StartGame>(true))
            out.Add(where, "no StartGame: the game cannot fill its pool and go on to the main screen");
        // The stages that must exist follow from finalStage in the loaded GameManager, not from
        // the files found: a finalStage of 3 demands Stage1, Stage2 and Stage3.
        if (name == "Game") {
            if (auto* gm = w.world.FindObjectOfType<game::GameManager>(true))
                CheckStageCount(content, gm->finalStage, out);
            else
                out.Add(where, "no GameManager: neither the main screen nor a stage can run");
        }
        if (IsStageScene(name)) {
            CheckStage(w.world, where, out);
            CheckStageWalks(w.world, where, out);
            // A second Report, for errors logged while the navigation mesh was built and the walks
            // were tried.
            w.Report(where, out);
        }
    }
    for (const std::string& name : NamesUnder(content / "templates", "templates", out)) {
        const std::string where = "templates/" + name + ".json";
        CheckWorld w(contentDir, dataDir);
        engine::GameObject* t = w.world.GetTemplate(name);
        w.Report(where, out);
        if (!t) {
            // Report has just run, so a logged error for this template is the last finding and
            // begins with its path. The general message is added when there is none.
            if (out.problems.empty() || out.problems.back().rfind(where, 0) != 0)
                out.Add(where, "the template does not load");
            continue;
        }
        CheckTree(w.world, *t, where, out);
    }
    return out;
}

} // namespace contentcheck
