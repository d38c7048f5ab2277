/*
 * Gathers triangles into shared vertex and index arrays, with one draw for each run of the same
 * texture.
 */
#include "engine/render/sprite_list.h"

#include <cmath>

namespace engine {

void SpriteList::Add(SpriteTexture texture, std::span<const SpriteVertex> verts,
                     std::span<const uint32_t> local) {
    if (verts.empty() || local.empty()) return;
    uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), verts.begin(), verts.end());
    // Just the last draw can grow, which keeps the painting order: textures A, A, B, A give three
    // draws.
    if (draws.empty() || !(draws.back().texture == texture))
        draws.push_back({texture, static_cast<uint32_t>(indices.size()), 0});
    // With base 8 and four vertices, local 2 becomes 10, while an out-of-range 7 falls back to 8.
    for (uint32_t i : local)
        indices.push_back(base + (i < verts.size() ? i : 0));
    draws.back().count += static_cast<uint32_t>(local.size());
}

void SpriteList::AddQuad(SpriteTexture texture, const SpriteVertex (&c)[4]) {
    static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    Add(texture, c, kQuad);
}

SpriteVertex MakeSpriteVertex(Vector2 p, float u, float v, Color c) {
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(Clamp01(f) * 255.0f)); };
    // White at alpha 0.5 gives 128 in all four bytes.
    float a = Clamp01(c.a);
    return {p.x, p.y, u, v, byte(c.r * a), byte(c.g * a), byte(c.b * a), byte(a)};
}

} // namespace engine
