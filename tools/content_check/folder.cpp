#include "tools/content_check/folder.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "game/flow/stage_map.h"
#include "game/register.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace contentcheck {

namespace fs = std::filesystem;

namespace {

const engine::TypeRegistry& Registry() {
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
    std::vector<std::string> errors;
    CheckWorld(const std::string& contentDir, const std::string& dataDir) {
        world.log().SetSink([this](engine::LogLevel l, std::string_view t) {
            if (l == engine::LogLevel::Error) errors.emplace_back(t);
        });
        world.SetDataDir(dataDir);
        world.SetContentDir(contentDir);
        physics = std::make_unique<engine::PhysicsWorld>(world);
    }
    ~CheckWorld() { physics.reset(); }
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
    if (name[prefix.size()] == '0') return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

std::vector<std::string> NamesUnder(const fs::path& dir, const char* extension = ".json") {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return names;
    for (auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == extension)
            names.push_back(fs::relative(e.path(), dir).replace_extension().generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

Findings CheckContentFolder(const std::string& contentDir, const std::string& dataDir) {
    Findings out;
    {
        CheckWorld w(contentDir, dataDir);
        w.Report("project.json", out);
        CheckProject(w.world, out);
    }
    // Scene files, then the stages written as maps (expanded as the game expands them).
    std::vector<std::pair<std::string, std::string>> scenes;
    for (const std::string& name : NamesUnder(fs::path(contentDir) / "scenes"))
        scenes.emplace_back(name, "scenes/" + name + ".json");
    for (const std::string& name : NamesUnder(fs::path(contentDir) / "stages", ".map"))
        scenes.emplace_back(name, "stages/" + name + ".map");
    for (const auto& [name, where] : scenes) {
        CheckWorld w(contentDir, dataDir);
        game::AddStageMapSource(w.world);
        if (!w.world.LoadSceneNow(name)) {
            if (w.errors.empty()) out.Add(where, "the scene does not load");
            w.Report(where, out);
            continue;
        }
        w.Report(where, out);
        w.world.ForEachObject([&](engine::GameObject& o) {
            if (!o.transform().parent()) CheckTree(w.world, o, where, out);
            return true;
        });
        if (IsStageScene(name)) CheckStage(w.world, where, out);
    }
    for (const std::string& name : NamesUnder(fs::path(contentDir) / "templates")) {
        const std::string where = "templates/" + name + ".json";
        CheckWorld w(contentDir, dataDir);
        engine::GameObject* t = w.world.GetTemplate(name);
        w.Report(where, out);
        if (!t) {
            if (out.problems.empty() || out.problems.back().rfind(where, 0) != 0)
                out.Add(where, "the template does not load");
            continue;
        }
        CheckTree(w.world, *t, where, out);
    }
    return out;
}

} // namespace contentcheck
