#pragma once
// Flat textured triangles in screen pixels (origin lower-left): what the UI and the stats overlay
// hand to the GPU. Neighbouring triangles from the same texture share one draw.
#include "engine/core/color.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

struct SpriteVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct SpriteTexture {
    enum class Kind : uint8_t { AtlasPage, RenderTexture };
    Kind kind = Kind::AtlasPage;
    int index = 0;
    bool operator==(const SpriteTexture&) const = default;
};

struct SpriteDraw {
    SpriteTexture texture;
    uint32_t first = 0; // into indices
    uint32_t count = 0;
};

struct SpriteList {
    std::vector<SpriteVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SpriteDraw> draws;

    void Clear() {
        vertices.clear();
        indices.clear();
        draws.clear();
    }
    // Appends triangles; local indices count from the first of the given vertices.
    void Add(SpriteTexture texture, std::span<const SpriteVertex> verts, std::span<const uint32_t> local);
    // An axis-free quad given by its four corners (lower-left, lower-right, upper-right, upper-left).
    void AddQuad(SpriteTexture texture, const SpriteVertex (&corners)[4]);
};

// Pictures are premultiplied by alpha, and so are vertex colours.
SpriteVertex MakeSpriteVertex(Vector2 p, float u, float v, Color c);

} // namespace engine
