/*
 * A fixture that brings up the main screen's two scenes and lets a test read the result by object
 * path. LoadMain comes first. Get, TextOf and Shown all resolve their path through Object, which
 * searches the live world on each call, so no pointer is kept between frames.
 */
#pragma once
// The screens' test scene ("Game" of tests/game/ui/content) loaded over a private data folder.
#include "../flow/game_fixture.h"
#include "engine/ui/graphic.h"
#include "game/flow/save_system.h"

namespace gametest {

class Screens : public GameTest {
protected:
    static constexpr float kDt = 1.0f / 60;

    Screens() { world.SetContentDir(std::string(HT_TEST_DIR) + "/game/ui/content"); }

    // Loads the main screen (optionally over a save) and runs its first frame.
    void LoadMain(const std::optional<SaveData>& save = std::nullopt) {
        // The save has to be on disk before the scenes load. A failed ASSERT leaves only this
        // function, not the calling test.
        if (save) {
            ASSERT_TRUE(SaveSystem::SaveNow(world, *save));
        }
        // A static outlives the world of an earlier test, so it is reset before the load.
        GameManager::isStage = false;
        ASSERT_TRUE(world.LoadSceneNow("Game")) << Errors();
        ASSERT_TRUE(world.LoadSceneNow("Stage0", LoadSceneMode::Additive)) << Errors();
        world.Step(kDt);
        ASSERT_NE(GameManager::GM(), nullptr);
    }
    GameManager* gm() { return GameManager::GM(); }
    template <class T>
    T* Get(const char* path) {
        GameObject* o = Object(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    GameObject* Object(const char* path) {
        GameObject* found = nullptr;
        world.ForEachObject([&](GameObject& o) {
            // For "Canvas/Panel", a root "Canvas" leaves "/Panel" and Find gets "Panel"; a root
            // "Can" leaves "vas/Panel" and is passed over. A match also means the name is no
            // longer than the path, which keeps the next substr in range.
            if (o.transform().parent() == nullptr &&
                o.name == std::string_view(path).substr(0, o.name.size())) {
                std::string_view rest = std::string_view(path).substr(o.name.size());
                if (rest.empty()) {
                    found = &o;
                    return false;
                }
                if (rest.front() == '/')
                    if (Transform* t = o.transform().Find(std::string(rest.substr(1)))) {
                        found = &t->gameObject();
                        return false;
                    }
            }
            return true;
        });
        return found;
    }
    std::string TextOf(const char* path) {
        auto* t = Get<engine::Text>(path);
        return t ? t->text : "<no text at " + std::string(path) + ">";
    }
    bool Shown(const char* path) {
        // A path that finds nothing also counts as not shown.
        GameObject* o = Object(path);
        return o && o->activeInHierarchy();
    }
    std::vector<std::string> Scenes() const { return world.loadedSceneNames(); }
    std::optional<SaveData> Saved() { return SaveSystem::LoadInfo(world); }
};

inline const std::vector<std::string> kNextStage2{"Game", "Stage2"};
inline const std::vector<std::string> kMainScreen{"Game", "Stage0"};

} // namespace gametest
