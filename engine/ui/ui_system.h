#pragma once
// The UI service of a world: keeps the canvases, lays them out, turns the frame's touches into presses
// and clicks of buttons and toggles (at the start of the frame), and draws every canvas after the 3D
// view when a GPU backend is there.
#include "engine/core/object.h"
#include "engine/input/touch.h"
#include "engine/render/image_atlas.h"
#include "engine/render/sprite_list.h"
#include "engine/ui/font.h"

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Canvas;
class Graphic;
class Image;
class RenderWorld;
class Selectable;
class Sprite;
class Text;
class Transform;
class World;

class UiSystem {
public:
    UiSystem();
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Publishes this as the world's UI service; the world must outlive it. Attach after the touch
    // input, so that the frame's touch list is made before the UI reads it.
    void Attach(World& world);
    void Detach();

    FontSet& fonts();
    // The ring drawn round the button the keys or pad focus (see UiFocus).
    Color focusRingColor = Color(1.0f, 0.82f, 0.25f, 1);
    static constexpr float kFocusRingShare = 0.005f; // ring thickness, of the screen's height
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // Presses start on touches that begin over a button or toggle; a click happens when the same
    // finger lifts over the same one; a canceled touch clicks nothing.
    void HandleTouches(std::span<const Touch> touches);
    int pressCount() const { return static_cast<int>(presses_.size()); }

    // The triangles of every canvas in drawing order.
    void BuildDrawList(RenderWorld& rw, SpriteList& out);
    // Text straight on the screen (the stats overlay): top-left corner and size in screen pixels.
    void AddScreenText(RenderWorld& rw, SpriteList& out, std::string_view utf8, Vector2 topLeft, float px,
                       Color color, bool bold = true);

private:
    friend class Canvas;
    void Track(Canvas* c);
    void Untrack(Canvas* c);
    void Draw();

    struct Picture {
        SpriteTexture texture;
        float u0 = 0, vTop = 0, u1 = 1, vBottom = 1;
        float aspect = 1; // width / height
    };
    Picture PictureOf(RenderWorld& rw, const Sprite* s);
    void DrawTree(RenderWorld& rw, const Transform& t, SpriteList& out, float pressScale,
                  Vector2 pressCenter);
    void DrawImage(RenderWorld& rw, const Image& img, SpriteList& out, float pressScale, Vector2 pressCenter);
    void DrawText(RenderWorld& rw, Text& txt, SpriteList& out, float pressScale, Vector2 pressCenter);
    void DrawFocusRing(RenderWorld& rw, SpriteList& out);

    struct Press {
        int fingerId;
        Ref<Selectable> target;
    };
    World* world_ = nullptr;
    int startSystem_ = 0, drawSystem_ = 0;
    std::vector<Canvas*> canvases_;
    std::vector<Press> presses_;
    FontSet fonts_;
    std::unordered_map<const Sprite*, Picture> pictures_;
    SpriteList list_;
};

} // namespace engine
