#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
#include "engine/core/quaternion.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class Space { World, Self };

class Transform;

// Told when the world pose of a transform it watches may have changed: the transform or one above it
// changed, or it moved to another parent. The call comes at once, in the middle of the change: note the
// transform and read it later.
class PoseWatcher {
public:
    virtual void PoseMayHaveChanged(Transform& t) = 0;
    // Told as well when the transform or one above it moved to another parent.
    virtual void ParentsChanged(Transform&) {}

protected:
    ~PoseWatcher() = default;
};

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local values (relative to the parent).
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.normalized();
        Touch();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Touch();
    }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
    // Both at once: one change for whatever watches the pose.
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
        localPosition_ = p;
        localRotation_ = q.normalized();
        Touch();
    }

    // World values.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

    void Translate(Vector3 d, Space space = Space::Self);
    void Rotate(Vector3 eulerDeg, Space space = Space::Self);
    // Turns the forward axis at the target point with worldUp as up.
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Reparents; with worldPositionStays the world pose is kept, otherwise the local values are.
    // A null parent moves the object to the top level of the active scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;
    // A descendant by path of names separated by '/', or null.
    Transform* Find(std::string_view path) const;
    void DetachChildren();

    // Grows whenever this transform or one above it changes or moves to another parent: a cheap test
    // for "has the world pose moved since I last looked".
    uint64_t poseStamp() const {
        uint64_t stamp = changes_;
        for (const Transform* t = parent_; t; t = t->parent_)
            stamp = std::max(stamp, t->changes_);
        return stamp;
    }

    // The one watcher of this transform (null for none); a change costs nothing more while nothing at or
    // below the transform is watched. The watcher must stop watching before the transform goes.
    void SetWatcher(PoseWatcher* w);
    PoseWatcher* watcher() const { return watcher_; }

private:
    friend class World;
    friend class SceneBuilder;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    uint64_t changes_ = 0; // the world's change count at the last change here
    // World values as last worked out, each with the pose stamp it was worked out at: read again while
    // nothing here or above has changed, they are the very same numbers without the walk up the parents.
    static constexpr uint64_t kNotKept = ~uint64_t{0};
    mutable Vector3 keptPosition_;
    mutable Quaternion keptRotation_;
    mutable Vector3 keptScale_;
    mutable uint64_t positionAt_ = kNotKept, rotationAt_ = kNotKept, scaleAt_ = kNotKept;
    PoseWatcher* watcher_ = nullptr;
    int watchedBelow_ = 0; // watched transforms here and below
    void Touch() {
        changes_ = NextChange();
        if (watchedBelow_) TellWatchers();
    }
    uint64_t NextChange() const;
    void TellWatchers();
    void TellParentsChanged();
    void AddWatchedUp(int n); // here and every transform above
};

} // namespace engine
