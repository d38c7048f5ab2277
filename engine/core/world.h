#pragma once
// The world: every scene object, the loaded scenes, the frame loop, time, the random source and the log.
// There is one per running game (tests make as many as they like).
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

struct Scene {
    std::string name;
    std::string file;
    int handle = 0;
    bool loaded = false;     // part of the running game (looked up, updated)
    bool persistent = false; // holds the objects that survive scene loads
    bool templates = false;  // holds template objects: never active, never looked up
    std::vector<GameObject*> roots;
};

enum class LoadSceneMode { Single, Additive };

// Points of the frame where the platform facilities (physics, rendering, audio) run their steps.
enum class Phase {
    FrameStart,      // before the every-frame steps (input)
    AfterRoutines,   // after the frame routines: physics steps and trigger and collision reports
    AfterLateUpdate, // after the after-every-frame steps (drawing, sound)
};

class World {
public:
    explicit World(const TypeRegistry& registry, uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const TypeRegistry& registry() const { return registry_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    LayerTable& layers() { return layers_; }
    RoutineScheduler& routines() { return routines_; }

    // Content (scenes, templates, assets) is read from here; project.json there declares layers and tags.
    void SetContentDir(std::string dir);
    const std::string& contentDir() const { return contentDir_; }
    // The per-application writable data folder. Before it changes to another, the hooks run: whatever
    // is still writing files in the old one (a save on its way to the disk) finishes there first.
    void SetDataDir(std::string dir);
    const std::string& dataDir() const { return dataDir_; }
    void AddDataDirHook(std::function<void()> beforeChange) {
        dataDirHooks_.push_back(std::move(beforeChange));
    }

    // Time. deltaTime() and time() are the game's time. While time is held (AddTimeHold) a frame
    // counts none of it, so whatever moves by it (every-frame steps, frame routines waiting seconds,
    // physics, navigation, animation) stands still while the frame loop, drawing and the UI run on.
    // unscaledDeltaTime() and unscaledTime() count every frame, held or not: for what must keep going
    // meanwhile (the advertising platform's own clock).
    float deltaTime() const { return deltaTime_; }
    double time() const { return time_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    // Game time stands still in every frame that begins while any hold says so (an advertisement
    // covering the screen). The returned id removes the hold.
    int AddTimeHold(std::function<bool()> holds);
    void RemoveTimeHold(int id);
    bool timeHeld() const { return timeHeld_; }
    long long frameCount() const { return frameCount_; }
    // Counts changes of transforms (each change takes the next number; see Transform::poseStamp).
    uint64_t NextPoseChange() { return ++poseChanges_; }
    // Frame times above this are cut to it, so that a pause does not throw characters across the town.
    void SetMaxDeltaTime(float s) { maxDeltaTime_ = s; }
    float maxDeltaTime() const { return maxDeltaTime_; }
    bool inFrame() const { return inFrame_; }

    // Runs one frame: every-frame steps, frame routines, physics reports, after-every-frame steps, then
    // the deferred destructions and scene loads.
    void Step(float dt);

    // Objects.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // A deep copy of original and everything below it; references inside the tree point into the copy.
    // The copy keeps original's active flag; under parent (or at the top of the active scene).
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    // Destruction happens at the end of the frame.
    void Destroy(GameObject* o);
    void Destroy(Component* c);
    // Carries out pending destructions now (the frame loop does it at the end of each frame).
    void FlushDestroyed();
    void DontDestroyOnLoad(GameObject* o);

    // Look-ups over the loaded scenes (objects kept across loads included), in hierarchy order.
    // Find takes a name or a path "Root/Child" and sees active objects only.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <class T>
    int CountObjectsOfType(bool includeInactive = false) const {
        return static_cast<int>(FindObjectsOfType<T>(includeInactive).size());
    }
    // Visits every object of the loaded scenes in hierarchy order; stop by returning false.
    void ForEachObject(const std::function<bool(GameObject&)>& f, bool includeInactive = true) const;
    size_t objectCount() const { return objects_.size(); }
    size_t componentCount() const { return components_.size(); }

    // Scenes. LoadScene takes effect at the end of the current frame (or of the next one, when called
    // between frames); LoadSceneNow at once, and must not be called from inside a frame.
    void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    bool LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads a scene from JSON text (file names the source in messages).
    bool LoadSceneFromText(const std::string& name, const std::string& text, LoadSceneMode mode,
                           const std::string& file = "");
    // Scene files are parsed once and their documents kept for later loads of the same scene, as long as
    // the file's text is what it was (a file changed on disk is parsed anew). At most this much scene
    // text is kept, the scenes loaded longest ago dropped first; a bigger scene is parsed at every load.
    static constexpr size_t kKeptSceneTextBytes = 256 * 1024;
    size_t keptSceneCount() const { return keptScenes_.size(); }
    std::vector<std::string> loadedSceneNames() const;
    Scene* activeScene() const { return activeScene_; }
    Scene* GetSceneByName(std::string_view name) const;
    int pendingSceneLoads() const { return static_cast<int>(pendingLoads_.size()); }
    // Scene loads asked for during frames that failed (each logged an error): nothing of the scene
    // was loaded.
    int failedSceneLoads() const { return failedSceneLoads_; }

    // Templates (content/templates/NAME.json) and tuning records (content/assets/NAME.json), loaded on
    // first use and kept; null (with an error logged) when missing or broken.
    GameObject* GetTemplate(const std::string& name);
    const Asset* GetAsset(const std::string& name, const TypeInfo* expected = nullptr);
    template <class T>
    const T* GetAsset(const std::string& name) {
        return dynamic_cast<const T*>(GetAsset(name, registry_.template Find<T>()));
    }
    // Registers a template object made in code under a name (tests, tools).
    GameObject* CreateTemplate(std::string name);

    // Facilities publish themselves here so that components can reach them.
    // A handful of them, asked for many times a frame: a short list beats hashing the type's name.
    template <class T>
    void SetService(T* s) {
        for (Service& e : services_)
            if (*e.type == typeid(T)) {
                e.object = s;
                return;
            }
        services_.push_back({&typeid(T), s});
    }
    template <class T>
    T* service() const {
        for (const Service& e : services_)
            if (*e.type == typeid(T)) return static_cast<T*>(e.object);
        return nullptr;
    }
    int AddSystem(Phase phase, std::function<void()> step);
    void RemoveSystem(int id);

    // A source of scenes without a scenes/NAME.json: it fills scene (a document of the scene file's form)
    // and file (for messages) and returns true, or returns false, with err set when it owns the scene but
    // cannot make it.
    using SceneSource =
        std::function<bool(const std::string& name, Json& scene, std::string& file, std::string& err)>;
    void AddSceneSource(SceneSource source) { sceneSources_.push_back(std::move(source)); }

    // Reads a content file as text; false when it cannot be read (err says why).
    bool ReadContentFile(const std::string& relative, std::string& text, std::string& err) const;
    // Whether a content name (scene, template, asset) is a plain relative name.
    static bool IsSafeContentName(std::string_view name);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneBuilder;

    void RegisterObject(GameObject* o);
    void RegisterComponent(Component* c);
    void UnregisterComponent(Component* c);
    // The frame loop's lists hold the components that are enabled on active objects.
    void Enlist(Component* c);
    void Delist(Component* c);
    void CloseStepListHoles();
    void AttachToScene(GameObject* o, Scene* s);
    void DetachFromScene(GameObject* o);
    void SetSceneRecursive(GameObject* o, Scene* s);
    Scene* NewScene(std::string name);
    Scene* EnsureActiveScene();
    Scene* PersistentScene();
    Scene* TemplateScene();
    // Brings activeInHierarchy of o and below in line, running the enable and disable steps.
    void RefreshActive(GameObject* o);
    bool ParentActive(const GameObject* o) const;
    void Activate(GameObject* o);
    void ActivateTrees(const std::vector<GameObject*>& roots);
    void Deactivate(GameObject* o);
    void AwakeAndEnable(Component* c);
    void DestroyTreeNow(GameObject* o);
    void DestroyComponentNow(Component* c);
    void FreeTree(GameObject* o);
    void UnloadScene(Scene* s);
    void RemoveScene(Scene* s);
    GameObject* CopyTree(const GameObject& original, Scene* scene, Transform* parent, CopyMap& map);
    GameObject* CopyUnder(const GameObject& original, Transform* parent);
    void CopyComponents(const GameObject& original, CopyMap& map);
    bool CommitStagedScene(std::unique_ptr<Scene> staged, LoadSceneMode mode);
    bool LoadSceneDocument(const std::string& name, const Json& scene, LoadSceneMode mode,
                           const std::string& where);
    // The kept document of scene name when it was parsed from text; null when there is none.
    std::shared_ptr<const Json> KeptScene(const std::string& name, const std::string& text);
    void KeepScene(const std::string& name, std::string text, std::shared_ptr<const Json> scene);
    void RunSystems(Phase p);
    template <class T>
    static bool IsT(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }

    const TypeRegistry& registry_;
    Log log_;
    Random random_;
    LayerTable layers_;
    RoutineScheduler routines_;
    std::string contentDir_;
    std::string dataDir_;

    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float maxDeltaTime_ = 1.0f / 3.0f;
    double time_ = 0;
    double unscaledTime_ = 0;
    bool timeHeld_ = false;
    struct TimeHold {
        int id;
        std::function<bool()> holds;
    };
    std::vector<TimeHold> timeHolds_;
    int nextTimeHoldId_ = 1;
    long long frameCount_ = 0;
    uint64_t poseChanges_ = 0;
    bool inFrame_ = false;
    int nextInstanceId_ = 1;
    int nextSceneHandle_ = 1;

    std::vector<GameObject*> objects_;
    std::vector<Component*> components_;
    // The enabled components of active objects whose types have an update step (or a start) and a
    // late update step, in the order the frame loop calls them (holes left by the ones that went
    // away close at the start of a frame).
    std::vector<Component*> updaters_, lateUpdaters_;
    bool stepListsHoles_ = false;
    std::vector<std::unique_ptr<Scene>> scenes_; // loaded ones in load order, then the special ones
    Scene* activeScene_ = nullptr;
    Scene* persistentScene_ = nullptr;
    Scene* templateScene_ = nullptr;
    std::unordered_map<std::string, GameObject*> templates_;
    std::unordered_set<std::string> buildingTemplates_; // templates being built (no copy of itself inside)
    std::unordered_map<std::string, std::unique_ptr<Asset>> assets_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    std::vector<std::pair<std::string, LoadSceneMode>> pendingLoads_;
    int failedSceneLoads_ = 0;
    struct Service {
        const std::type_info* type;
        void* object;
    };
    std::vector<Service> services_;
    struct System {
        int id;
        Phase phase;
        std::function<void()> step;
    };
    std::vector<System> systems_;
    std::vector<SceneSource> sceneSources_;
    std::vector<std::function<void()>> dataDirHooks_;
    struct KeptSceneDocument {
        std::string name;
        std::string text; // what the document was parsed from
        std::shared_ptr<const Json> scene;
    };
    std::vector<KeptSceneDocument> keptScenes_; // the scene loaded last at the end
    int nextSystemId_ = 1;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject(
        [&](GameObject& o) {
            if (T* t = o.GetComponent<T>()) {
                found = t;
                return false;
            }
            return true;
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject(
        [&](GameObject& o) {
            o.GetComponents<T>(out);
            return true;
        },
        includeInactive);
    return out;
}

} // namespace engine
