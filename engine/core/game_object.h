#pragma once
// Scene objects: name, tag, layer, active flags, a transform and components.
#include "engine/core/object.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class World;
struct Scene;

class GameObject final : public Object {
public:
    std::string name;

    GameObject(World& world, std::string name_);
    ~GameObject() override;

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating or deactivating runs the enable or disable steps of every component below; deactivation
    // stops the frame routines of those components.
    void SetActive(bool active);

    // Marked for destruction at the end of the frame.
    bool destroying() const { return destroying_; }

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* AddComponent();
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    // Self first, then the children depth first in hierarchy order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Self first, then the parents upwards.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

private:
    friend class World;
    friend class Transform;
    friend class SceneBuilder;
    template <class T>
    T* FindInChildren(bool includeInactive) const;

    World* world_;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool isTemplate_ = false;
    size_t worldIndex_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace engine
