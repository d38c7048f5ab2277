#pragma once
// Sprites are drawn from vector shapes, so that no image file sits in the game's content:
//   content/assets/sprites/diamond.json:
//   {"type": "Sprite", "width": 96, "height": 96,
//    "shapes": [{"kind": "Polygon", "color": "#7FD8F5", "points": [[0.5, 0.05], [0.95, 0.6], ...]}]}
// Shape coordinates run from 0 to 1 across the sprite, origin at the lower-left corner. A sprite may
// instead name a code-made shape ("builtin": "Circle") or show a render texture ("renderTexture").
#include "engine/core/color.h"
#include "engine/core/reflect.h"

#include <span>
#include <string>
#include <vector>

namespace engine {

enum class ShapeKind { Rect, RoundedRect, Circle, Ring, Polygon };
inline constexpr EnumEntry<ShapeKind> kShapeKindNames[] = {{"Rect", ShapeKind::Rect},
                                                           {"RoundedRect", ShapeKind::RoundedRect},
                                                           {"Circle", ShapeKind::Circle},
                                                           {"Ring", ShapeKind::Ring},
                                                           {"Polygon", ShapeKind::Polygon}};
constexpr std::span<const EnumEntry<ShapeKind>> EnumEntries(ShapeKind) {
    return kShapeKindNames;
}

struct SpriteShape {
    ShapeKind kind = ShapeKind::Rect;
    Color color = Color::white();
    Vector2 center{0.5f, 0.5f};
    Vector2 size{1, 1};          // rects and ellipses
    float radius = 0.5f;         // corners of rounded rects; rings
    float thickness = 0.1f;      // rings
    float rotation = 0;          // degrees, counter-clockwise, about center (not polygons)
    std::vector<Vector2> points; // polygons

    static void Reflect(TypeBuilder<SpriteShape>& t);
};

class Sprite : public Asset {
public:
    int width = 128; // pixels of the drawn picture
    int height = 128;
    std::vector<SpriteShape> shapes;
    std::string builtin;
    std::string renderTexture;

    // The shapes to draw: the builtin's when one is named, else the sprite's own.
    std::vector<SpriteShape> ResolvedShapes() const;

    static void Reflect(TypeBuilder<Sprite>& t);
};

// The code-made sprites: "White", "Circle", "RoundedRect", "Arrow", "Diamond", "Check", "Coin", "Cross",
// "Star"; empty when the name is unknown.
std::vector<SpriteShape> BuiltinSpriteShapes(const std::string& name);
const std::vector<std::string>& BuiltinSpriteNames();

} // namespace engine
