/*
 * Supplies the shape lists that sprites are drawn from: a sprite's own, or one built in code from
 * a name. ResolvedShapes chooses between them, and BuiltinSpriteShapes builds a new list on each
 * call. The order within a list matters, because later shapes are painted over earlier ones.
 */
#include "engine/ui/sprite.h"

#include "engine/core/field_traits.h"

#include <cmath>

namespace engine {

void SpriteShape::Reflect(TypeBuilder<SpriteShape>& t) {
    t.Field("kind", &SpriteShape::kind)
        .Field("color", &SpriteShape::color)
        .Field("center", &SpriteShape::center)
        .Field("size", &SpriteShape::size)
        .Field("radius", &SpriteShape::radius)
        .Field("thickness", &SpriteShape::thickness)
        .Field("rotation", &SpriteShape::rotation)
        .Field("points", &SpriteShape::points);
}

void Sprite::Reflect(TypeBuilder<Sprite>& t) {
    t.Field("width", &Sprite::width)
        .Field("height", &Sprite::height)
        .Field("shapes", &Sprite::shapes)
        .Field("builtin", &Sprite::builtin)
        .Field("renderTexture", &Sprite::renderTexture);
}

std::vector<SpriteShape> Sprite::ResolvedShapes() const {
    // A builtin name wins over the sprite's own shapes even when it is unknown; the result is then
    // empty, with no fallback to them.
    if (!builtin.empty()) return BuiltinSpriteShapes(builtin);
    return shapes;
}

const std::vector<std::string>& BuiltinSpriteNames() {
    // These names must be kept in step by hand with the branches of BuiltinSpriteShapes.
    static const std::vector<std::string> kNames = {"White", "Circle", "RoundedRect", "Arrow", "Diamond",
                                                    "Check", "Coin",   "Cross",       "Star"};
    return kNames;
}

std::vector<SpriteShape> BuiltinSpriteShapes(const std::string& name) {
    // Fields not set afterwards keep their defaults, a white shape filling the whole unit square.
    // That is why the plain rect and circle below need nothing more.
    auto shape = [](ShapeKind k) {
        SpriteShape s;
        s.kind = k;
        return s;
    };
    auto polygon = [&](std::vector<Vector2> pts, Color c = Color::white()) {
        SpriteShape s = shape(ShapeKind::Polygon);
        s.points = std::move(pts);
        s.color = c;
        return s;
    };
    if (name == "White") return {shape(ShapeKind::Rect)};
    if (name == "Circle") return {shape(ShapeKind::Circle)};
    if (name == "RoundedRect") {
        SpriteShape s = shape(ShapeKind::RoundedRect);
        s.radius = 0.2f;
        return {s};
    }
    if (name == "Arrow") // points right, as the rivals' border markers expect
        return {polygon({{0.05f, 0.35f},
                         {0.55f, 0.35f},
                         {0.55f, 0.1f},
                         {0.95f, 0.5f},
                         {0.55f, 0.9f},
                         {0.55f, 0.65f},
                         {0.05f, 0.65f}})};
    // The paler second polygon shares the top point and is painted over the first as a facet.
    if (name == "Diamond")
        return {polygon({{0.5f, 0.04f}, {0.96f, 0.62f}, {0.78f, 0.86f}, {0.22f, 0.86f}, {0.04f, 0.62f}},
                        Color::Hex(0x7FD8F5)),
                polygon({{0.5f, 0.04f}, {0.66f, 0.62f}, {0.34f, 0.62f}}, Color::Hex(0xC9F1FF))};
    if (name == "Check")
        return {polygon(
            {{0.08f, 0.52f}, {0.22f, 0.66f}, {0.4f, 0.46f}, {0.8f, 0.9f}, {0.94f, 0.76f}, {0.4f, 0.18f}})};
    if (name == "Coin") {
        SpriteShape rim = shape(ShapeKind::Circle);
        rim.color = Color::Hex(0xE8B73A);
        SpriteShape face = shape(ShapeKind::Circle);
        // A face 0.78 across, centred on a full-size rim, leaves 0.11 of the rim visible all
        // round.
        face.size = {0.78f, 0.78f};
        face.color = Color::Hex(0x3DBE6A);
        return {rim, face};
    }
    if (name == "Cross") {
        SpriteShape a = shape(ShapeKind::Rect);
        a.size = {0.9f, 0.2f};
        a.rotation = 45;
        // The second bar copies the first, so a change to the size above applies to both. Turned
        // by 45 degrees, a bar 0.9 by 0.2 reaches from about 0.11 to 0.89 on each axis, inside the
        // sprite.
        SpriteShape b = a;
        b.rotation = -45;
        return {a, b};
    }
    if (name == "Star") {
        std::vector<Vector2> pts;
        // Ten points, 36 degrees apart, start at the top and alternate between tip and notch: i =
        // 0 gives (0.5, 0.98), and i = 1 lies at 126 degrees with radius 0.2.
        for (int i = 0; i < 10; ++i) {
            float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
            float r = (i % 2 == 0) ? 0.48f : 0.2f;
            pts.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
        }
        return {polygon(pts, Color::Hex(0xF7D794))};
    }
    return {};
}

} // namespace engine
