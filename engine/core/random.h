#pragma once
#include "engine/core/quaternion.h"

#include <cstdint>
#include <random>

namespace engine {

// The one seedable random source of a world. Same seed, same sequence, on every machine.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed) {
        seed_ = seed;
        gen_.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
    }
    uint64_t seed() const { return seed_; }

    // An integer in [a, b): b is excluded. Returns a when the range is empty.
    int Range(int a, int b);
    // A float in [a, b]: both ends included.
    float Range(float a, float b);
    // A float in [0, 1], both ends included.
    float value() { return Range(0.0f, 1.0f); }
    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    Quaternion rotation();
    uint32_t Bits() { return static_cast<uint32_t>(gen_()); }

private:
    std::mt19937 gen_;
    uint64_t seed_ = 1;
};

} // namespace engine
