/*
 * Shapes the raw 32-bit draws of Bits into ranges, points and rotations. Rejected draws are
 * repeated, so the number of draws a call uses can vary.
 */
#include "engine/core/random.h"

namespace engine {

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // The 64-bit difference holds even the widest int range. For Range(-2, 3) span is 5 and limit
    // 4294967295: one raw value is redrawn, and r = 7 gives -2 + 2 = 0.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = Bits();
    } while (r >= limit);
    return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float Random::Range(float a, float b) {
    // 24 bits of resolution; 0 and 2^24 are both reachable, so both ends are included.
    uint32_t r = Bits() % ((1u << 24) + 1u);
    float t = static_cast<float>(r) / static_cast<float>(1u << 24);
    return a + (b - a) * t;
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Quaternion Random::rotation() {
    return Quaternion::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

} // namespace engine
