/*
 * Keeps a tree of local poses and works out world poses from it on demand. Setters store local
 * values and take a new change number; world getters compare the highest number from here up to
 * the root with the one their kept result was made at, and recompute only if they differ.
 * Reparenting moves the object between a parent's child list and a scene's roots, and carries its
 * watcher count along.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

namespace {
// A scale within 1e-12 of zero inverts to 0, so a flattened axis gives 0 instead of infinity.
float SafeInv(float v) {
    return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v;
}
// r * SafeInv(s), without the division for the usual scale of 1 (r * 1 is r, bit for bit).
float Unscale(float r, float s) {
    return s == 1.0f ? r : r * SafeInv(s);
}
} // namespace

uint64_t Transform::NextChange() const {
    return owner_->world().NextPoseChange();
}

void Transform::TellWatchers() {
    if (watcher_) watcher_->PoseMayHaveChanged(*this);
    for (Transform* c : children_)
        if (c->watchedBelow_) c->TellWatchers();
}

void Transform::TellParentsChanged() {
    if (watcher_) watcher_->ParentsChanged(*this);
    for (Transform* c : children_)
        if (c->watchedBelow_) c->TellParentsChanged();
}

// Each count covers a whole subtree, so n can be more than one, or negative when watchers leave.
void Transform::AddWatchedUp(int n) {
    for (Transform* t = this; t; t = t->parent_)
        t->watchedBelow_ += n;
}

void Transform::SetWatcher(PoseWatcher* w) {
    // Swapping one watcher for another leaves the counts alone.
    if ((w != nullptr) != (watcher_ != nullptr)) AddWatchedUp(w ? 1 : -1);
    watcher_ = w;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then rotate, then move: with position 1, scale 2 and no rotation, x = 1 becomes 3 in
    // the parent's space.
    Vector3 q = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
    return parent_ ? parent_->TransformPoint(q) : q;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // The recursion undoes the root first and this transform last, each in reverse order: x = 3
    // goes back to (3 - 1) / 2 = 1.
    Vector3 q = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 r = Quaternion::Inverse(localRotation_) * (q - localPosition_);
    return {Unscale(r.x, localScale_.x), Unscale(r.y, localScale_.y), Unscale(r.z, localScale_.z)};
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    const uint64_t stamp = poseStamp();
    if (positionAt_ != stamp) {
        keptPosition_ = parent_->TransformPoint(localPosition_);
        positionAt_ = stamp;
    }
    return keptPosition_;
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    const uint64_t stamp = poseStamp();
    if (rotationAt_ != stamp) {
        // Products of unit rotations: normalised once, at the end.
        Quaternion q = localRotation_;
        for (const Transform* p = parent_; p; p = p->parent_)
            q = p->localRotation_ * q;
        keptRotation_ = q.normalized();
        rotationAt_ = stamp;
    }
    return keptRotation_;
}

Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    const uint64_t stamp = poseStamp();
    if (scaleAt_ != stamp) {
        // Multiplies axis by axis and ignores rotations in between, so it is inexact below a
        // rotated parent with uneven scale.
        keptScale_ = Vector3::Scale(parent_->lossyScale(), localScale_);
        scaleAt_ = stamp;
    }
    return keptScale_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(Quaternion q) {
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
    Touch();
}

void Transform::Translate(Vector3 d, Space space) {
    SetPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
    Quaternion r = Quaternion::Euler(eulerDeg);
    if (space == Space::Self) {
        localRotation_ = (localRotation_ * r).normalized();
        Touch();
    } else
        SetRotation(r * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Refuse cycles: a transform cannot go below itself.
    if (parent && (parent == this || parent->IsChildOf(this))) return;
    // Read before the links change; later these would answer for the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();

    World& world = owner_->world();
    // Without a new number, an own change of 9 above both parents' numbers would give the same
    // stamp after the move, and the old kept pose would be returned. The old links still hold
    // here, so a watcher must not read the pose during this call.
    Touch();
    const int watched = watchedBelow_;
    if (parent_) {
        if (watched) parent_->AddWatchedUp(-watched);
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else {
        world.DetachFromScene(owner_);
    }
    parent_ = parent;
    // Watchers already see the new parent here, but its child list does not hold this transform
    // yet.
    if (watched) TellParentsChanged();
    if (parent) {
        if (watched) parent->AddWatchedUp(watched);
        parent->children_.push_back(this);
        world.SetSceneRecursive(owner_, parent->owner_->scene_);
    } else {
        // An object in a templates scene or one not loaded stays in that scene; others go to the
        // active one.
        Scene* target = owner_->scene_ && (owner_->scene_->templates || !owner_->scene_->loaded)
                            ? owner_->scene_
                            : world.EnsureActiveScene();
        world.AttachToScene(owner_, target);
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 2 gives 3; a zero parent axis gives 0.
        localScale_ = {ws.x * SafeInv(ps.x), ws.y * SafeInv(ps.y), ws.z * SafeInv(ps.z)};
        Touch();
    }
    world.RefreshActive(owner_);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        Scene* s = owner_->scene_;
        if (!s) return 0;
        auto it = std::find(s->roots.begin(), s->roots.end(), owner_);
        return static_cast<int>(it - s->roots.begin());
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& vec, auto* item) {
        auto it = std::find(vec.begin(), vec.end(), item);
        if (it == vec.end()) return;
        vec.erase(it);
        // Clamped after the removal: in A, B, C, moving A to 1 gives B, A, C, and to 5 gives B, C,
        // A.
        size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(vec.size())));
        vec.insert(vec.begin() + static_cast<std::ptrdiff_t>(i), item);
    };
    if (parent_)
        move(parent_->children_, this);
    else if (owner_->scene_)
        move(owner_->scene_->roots, owner_);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(parent_ ? parent_->childCount() : 1 << 30);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// An empty path gives this transform. Only the first live match at each level is followed, with no
// going back to a later sibling of the same name.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name == part && !c->owner_->destroying()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

void Transform::DetachChildren() {
    // Copied because SetParent erases from children_ during the loop.
    auto kids = children_;
    for (Transform* c : kids)
        c->SetParent(nullptr, true);
}

} // namespace engine
