#pragma once
// One instance of a component type for the whole run: found in the loaded scenes, or made on first use
// on an object of its own that survives scene loads.
#include "engine/core/world.h"

#include <mutex>
#include <string>
#include <typeinfo>

namespace game {

template <class T>
class Singleton : public engine::Component {
public:
    // typeName is the name the object and the log lines use.
    static T* Instance(engine::World& world, const std::string& typeName);
    // Forgets the instance and the quitting flag (a new run, or a test).
    static void ResetStatics() {
        std::lock_guard<std::mutex> hold(_lock);
        _instance = nullptr;
        applicationIsQuitting = false;
    }
    void OnDestroy() override { applicationIsQuitting = true; }

protected:
    static inline engine::Ref<T> _instance;
    static inline std::mutex _lock;
    static inline bool applicationIsQuitting = false;
};

template <class T>
T* Singleton<T>::Instance(engine::World& world, const std::string& typeName) {
    if (applicationIsQuitting) {
        world.log().Warning("[Singleton] Instance '" + typeName +
                            "' already destroyed on application quit. Won't create again - returning null.");
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(_lock);
    if (!_instance) {
        _instance = world.FindObjectOfType<T>(true);
        if (world.CountObjectsOfType<T>(true) > 1) {
            world.log().Error("[Singleton] Something went really wrong  - there should never be more than 1 "
                              "singleton! Reopening the scene might fix it.");
            return _instance.get();
        }
        if (!_instance) {
            engine::GameObject* o = world.CreateGameObject("(singleton) " + typeName);
            _instance = o->AddComponent<T>();
            world.DontDestroyOnLoad(o);
            world.log().Info("[Singleton] An instance of " + typeName + " is needed in the scene, so '" +
                             o->name + "' (id " + std::to_string(o->GetInstanceID()) +
                             ") was created and will survive scene loads.");
        } else {
            world.log().Info("[Singleton] Using instance already created: " + _instance->gameObject().name);
        }
    }
    return _instance.get();
}

} // namespace game
