#pragma once
// Conversions between the engine's vectors and rotations and Bullet's (both y up, single precision).
#include "engine/core/quaternion.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace engine {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

} // namespace engine
