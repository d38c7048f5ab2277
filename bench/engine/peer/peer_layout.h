#pragma once
// The peer workload's stage as plain numbers: every position the peer engine's run draws from its random
// streams, read from the layout file it dumps (layout.json), and the fixed sizes both runs share.
#include "engine/core/vector.h"

#include <string>
#include <vector>

namespace peer {

// Sizes and rates of the workload (metres, kilograms, seconds).
inline constexpr int kFrames = 3600;
inline constexpr int kWindow = 60; // frames per timing window
inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr float kGravity = 9.8f;
inline constexpr float kDamping = 0.1f; // linear and angular
inline constexpr int kBoxesPerPile = 20;
inline constexpr engine::Vector3 kBoxSize{0.6f, 0.4f, 0.6f};
inline constexpr float kBoxMass = 0.2f;
inline constexpr engine::Vector3 kGroundSize{60, 1, 60};
inline constexpr engine::Vector3 kGroundCenter{0, -0.5f, 0};
inline constexpr engine::Vector3 kBuildingSize{4, 6, 4};
inline constexpr float kTriggerRadius = 0.8f;
inline constexpr float kCharRadius = 0.4f;
inline constexpr float kCharHeight = 1.8f; // end to end
inline constexpr float kCharY = 0.95f;     // centre height: 0.05 above the ground
inline constexpr float kCharSpeed = 5.0f;
inline constexpr float kPathLength = 40.0f; // a 12 x 8 rectangle
inline constexpr float kImpulse = 7.0f;
inline constexpr int kImpulseEvery = 60;
inline constexpr float kRespawnBelowY = -5.0f;
inline constexpr float kRespawnLift = 4.0f;
inline constexpr int kRaysPerFrame = 100;
inline constexpr float kRayTop = 25.0f;
inline constexpr float kRayLength = 50.0f;
inline constexpr int kSpheresPerFrame = 10;
inline constexpr float kSphereRadius = 8.5f;
inline constexpr float kSphereY = 1.0f;
inline constexpr int kSphereMaxResults = 256;

struct Box {
    engine::Vector3 position;
    float yaw = 0; // radians about y
};

struct Character {
    engine::Vector2 center; // of its rectangle, on the ground (x, z)
    float s0 = 0;           // where on the path it starts
};

struct ImpulseEvent {
    int frame = 0;
    int pile = 0;
    std::vector<float> angles; // one per box of the pile, radians
};

struct Layout {
    std::vector<engine::Vector3> buildings;
    std::vector<Box> boxes; // pile p holds boxes p * kBoxesPerPile ...
    std::vector<engine::Vector3> triggers;
    std::vector<Character> characters;
    std::vector<engine::Vector2> rays;    // (x, z) of the downward rays, used in turn
    std::vector<engine::Vector2> spheres; // (x, z) of the sphere overlaps, used in turn
    std::vector<ImpulseEvent> impulses;
};

// Reads a layout file; false with err saying what is wrong when it cannot be read or makes no sense.
bool LoadLayout(const std::string& path, Layout& out, std::string& err);
bool ParseLayout(const std::string& text, Layout& out, std::string& err);

// Where character c's looping path is at distance s from its first corner (y at the character's height).
engine::Vector3 PathPoint(const Character& c, float s);

} // namespace peer
