/*
 * Runs the UI's frame: layout and touches at its start, then layout again and drawing after the
 * late updates. Touches become presses kept per finger, and a press becomes a click when it ends
 * on the element where it began. Drawing walks the canvas trees into one sprite list, carrying the
 * shrink of held buttons down to their children, and adds the focus ring last. Sprites are turned
 * into atlas pictures on first use and remembered by pointer. Attach has to come first: without a
 * world, touches and drawing do nothing.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "engine/render/frame.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image_fill.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite_raster.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_query.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiSystem::UiSystem() = default;

UiSystem::~UiSystem() {
    Detach();
    // Detach leaves the canvases tracked, so their back pointers are cleared here; otherwise they
    // would point to a destroyed system.
    for (Canvas* c : canvases_)
        c->tracker_ = nullptr;
}

// Detaching first keeps a second call from registering the frame systems twice. Canvases tracked
// before stay in the list, and the tracker_ test keeps them from being added again.
void UiSystem::Attach(World& world) {
    Detach();
    world_ = &world;
    world.SetService<UiSystem>(this);
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && !c->tracker_) Track(c);
    // Layout comes before the touches, so that a tap is tested against this frame's rectangles.
    startSystem_ = world.AddSystem(Phase::FrameStart, [this] {
        LayoutUi(*world_);
        HandleTouches(Touches(*world_));
    });
    drawSystem_ = world.AddSystem(Phase::AfterLateUpdate, [this] { Draw(); });
}

void UiSystem::Detach() {
    if (!world_) return;
    world_->RemoveSystem(startSystem_);
    world_->RemoveSystem(drawSystem_);
    // Another UiSystem may have taken the service since; it is left in place.
    if (world_->service<UiSystem>() == this) world_->SetService<UiSystem>(nullptr);
    world_ = nullptr;
}

FontSet& UiSystem::fonts() {
    // Loading waits for the first use with a world attached, since it needs the world's log.
    if (!fonts_.tried && world_) fonts_.Load(world_->log());
    return fonts_;
}

void UiSystem::Track(Canvas* c) {
    // The list and the back pointer change together, here and in Untrack.
    c->tracker_ = this;
    canvases_.push_back(c);
}

void UiSystem::Untrack(Canvas* c) {
    std::erase(canvases_, c);
    c->tracker_ = nullptr;
}

void UiSystem::HandleTouches(std::span<const Touch> touches) {
    if (!world_) return;
    for (const Touch& t : touches) {
        if (t.phase == TouchPhase::Began) {
            Selectable* s = SelectableAt(*world_, t.position);
            if (s && s->IsInteractable()) {
                // A count and not a flag, as two fingers may hold the same button: it stays
                // pressed until both are gone.
                s->pressCount_++;
                presses_.push_back({t.fingerId, s});
            }
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            auto it = std::find_if(presses_.begin(), presses_.end(),
                                   [&](const Press& p) { return p.fingerId == t.fingerId; });
            if (it == presses_.end()) continue;
            // The target is copied out because erasing invalidates the iterator. The press is gone
            // before Click runs, so whatever the click sets off finds the list already up to date.
            Ref<Selectable> target = it->target;
            presses_.erase(it);
            if (Selectable* s = target.get()) {
                s->pressCount_ = std::max(0, s->pressCount_ - 1);
                // A finger that slid off the element, or a cancelled touch, ends the press without
                // a click. The element is not used after Click, which may destroy it.
                if (t.phase == TouchPhase::Ended && SelectableAt(*world_, t.position) == s) s->Click();
            }
        }
    }
    // Presses whose finger vanished from the list (the touch service was replaced) end without a click.
    std::erase_if(presses_, [&](const Press& p) {
        bool present = std::any_of(touches.begin(), touches.end(),
                                   [&](const Touch& t) { return t.fingerId == p.fingerId; });
        if (!present)
            if (Selectable* s = p.target.get()) s->pressCount_ = std::max(0, s->pressCount_ - 1);
        return !present;
    });
}

void UiSystem::Draw() {
    if (!world_) return;
    RenderWorld* rw = world_->service<RenderWorld>();
    // Without a render world or a backend, as in a headless run, there is nothing to draw to.
    if (!rw || !rw->backend()) return;
    // Laid out again because the frame's updates may have moved, shown or hidden elements since
    // its start.
    LayoutUi(*world_);
    BuildDrawList(*rw, list_);
    rw->backend()->DrawSprites(*rw, list_);
}

// Starts from the atlas's white patch, which stays the answer for a null sprite and for one the
// atlas has no room for; tinted, it draws as a plain rectangle. v0 is the upper edge of an atlas
// rectangle, hence vTop.
UiSystem::Picture UiSystem::PictureOf(RenderWorld& rw, const Sprite* s) {
    Picture p;
    const AtlasRect& white = rw.atlas().white();
    p.texture = {SpriteTexture::Kind::AtlasPage, white.page};
    p.u0 = white.u0;
    p.u1 = white.u1;
    p.vTop = white.v0;
    p.vBottom = white.v1;
    if (!s) return p;
    if (auto it = pictures_.find(s); it != pictures_.end()) return it->second;
    if (!s->renderTexture.empty()) {
        // Render textures come back from the GPU bottom row first.
        p.texture = {SpriteTexture::Kind::RenderTexture, rw.RenderTextureId(s->renderTexture)};
        p.u0 = 0;
        p.u1 = 1;
        p.vTop = 1;
        p.vBottom = 0;
        p.aspect = 1;
    } else {
        int w = std::clamp(s->width, 1, 512), h = std::clamp(s->height, 1, 512);
        std::vector<uint8_t> px = RasterizeShapes(s->ResolvedShapes(), w, h);
        AtlasRect r = rw.atlas().Add(w, h, px.data());
        if (r.valid()) {
            p.texture = {SpriteTexture::Kind::AtlasPage, r.page};
            p.u0 = r.u0;
            p.u1 = r.u1;
            p.vTop = r.v0;
            p.vBottom = r.v1;
        } else if (world_) {
            world_->log().Error(Cat("ui: sprite \"", s->assetName,
                                    "\" does not fit the image atlas; drawn as a plain rectangle"));
        }
        p.aspect = static_cast<float>(w) / static_cast<float>(h);
    }
    // A failed sprite is remembered too, so its error is logged once and not each frame.
    pictures_[s] = p;
    return p;
}

namespace {
// Scales p towards center: with scale 0.9 and center x 100, a point at 200 moves to 190. Scale 1
// returns p as it is, so the centre does not matter then.
Vector2 PressDown(Vector2 p, float scale, Vector2 center) {
    return scale == 1.0f ? p : center + (p - center) * scale;
}
} // namespace

void UiSystem::BuildDrawList(RenderWorld& rw, SpriteList& out) {
    out.Clear();
    if (!world_) return;
    for (Canvas* c : CanvasesInDrawOrder(*world_))
        DrawTree(rw, c->transform(), out, 1.0f, {});
    // Added after all the canvases, so the ring lies over them.
    DrawFocusRing(rw, out);
}

void UiSystem::DrawFocusRing(RenderWorld& rw, SpriteList& out) {
    const UiFocus* focus = world_->service<UiFocus>();
    Vector2 lo, hi;
    if (!focus || !focus->focused() || !UiFocus::ScreenBox(*focus->focused(), lo, hi)) return;
    // A warm yellow ring a little outside the element, as thick as the screen is tall allows.
    const float screenHeight = ScreenSize(*world_).y;
    // At least 3 pixels, so the ring can still be seen on a small screen.
    const float width = std::max(3.0f, screenHeight * kFocusRingShare);
    const float gap = width;
    lo = lo - Vector2{gap, gap};
    hi = hi + Vector2{gap, gap};
    const AtlasRect& white = rw.atlas().white();
    const SpriteTexture tex{SpriteTexture::Kind::AtlasPage, white.page};
    auto bar = [&](Vector2 a, Vector2 b) {
        // Corners run lower-left, lower-right, upper-right, upper-left, with v1 at the bottom, as
        // for the glyph quads below.
        SpriteVertex q[4] = {MakeSpriteVertex({a.x, a.y}, white.u0, white.v1, focusRingColor),
                             MakeSpriteVertex({b.x, a.y}, white.u1, white.v1, focusRingColor),
                             MakeSpriteVertex({b.x, b.y}, white.u1, white.v0, focusRingColor),
                             MakeSpriteVertex({a.x, b.y}, white.u0, white.v0, focusRingColor)};
        out.AddQuad(tex, q);
    };
    // The bottom and top bars include the corners and the side bars fit between them, so no corner
    // is covered twice. With width 4, an element from x 100 to 200 has an inner edge at 96 and 204
    // and an outer edge at 92 and 208.
    bar({lo.x - width, lo.y - width}, {hi.x + width, lo.y});
    bar({lo.x - width, hi.y}, {hi.x + width, hi.y + width});
    bar({lo.x - width, lo.y}, {lo.x, hi.y});
    bar({hi.x, lo.y}, {hi.x + width, hi.y});
}

// Draws a parent before its children, the same order the hit tests use, so what is seen on top is
// also what is hit. Scale and centre are passed by value: a held button's shrink reaches its
// children but not its siblings.
void UiSystem::DrawTree(RenderWorld& rw, const Transform& t, SpriteList& out, float pressScale,
                        Vector2 pressCenter) {
    const GameObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    // A held button presses its whole element down about its centre.
    for (auto& c : o.components())
        if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->pressed() && s->IsInteractable())
            if (RectTransform* r = o.GetComponent<RectTransform>()) {
                Vector3 corners[4];
                r->GetWorldCorners(corners);
                Vector2 center{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
                pressCenter = PressDown(center, pressScale, pressCenter);
                pressScale *= s->pressedScale;
            }
    // A second pass over the components, since a button may come after the image it presses in the
    // list.
    for (auto& c : o.components()) {
        if (auto* img = dynamic_cast<Image*>(c.get()); img && img->visible())
            DrawImage(rw, *img, out, pressScale, pressCenter);
        else if (auto* txt = dynamic_cast<Text*>(c.get()); txt && txt->visible())
            DrawText(rw, *txt, out, pressScale, pressCenter);
    }
    for (Transform* ch : t.children())
        DrawTree(rw, *ch, out, pressScale, pressCenter);
}

namespace {
// The tint of a graphic that is the target of a button or toggle on its object or above.
Color TintOf(const Graphic& g) {
    // The nearest active button or toggle that names g as its graphic wins. A label inside a
    // button is passed over unless it is that graphic.
    for (const Transform* t = &g.transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* s = dynamic_cast<Selectable*>(c.get());
                s && s->isActiveAndEnabled() && s->graphic() == &g)
                return s->tint();
    // White leaves the colour unchanged when the two are multiplied.
    return Color::white();
}
} // namespace

void UiSystem::DrawImage(RenderWorld& rw, const Image& img, SpriteList& out, float pressScale,
                         Vector2 pressCenter) {
    RectTransform* rt = img.rectTransform();
    if (!rt) return;
    Color color = img.color * TintOf(img);
    // Left before the picture is looked up, so a fully transparent image takes no room in the
    // atlas.
    if (color.a <= 0) return;
    Picture pic = PictureOf(rw, img.sprite);
    UiRect r = rt->rect();
    // Shrinks the longer side and keeps the centre: a square picture in a 200 by 100 rectangle is
    // drawn 100 by 100, 50 in from the left and right. The size tests keep the division from
    // meeting zero.
    if (img.preserveAspect && r.size.x > 0 && r.size.y > 0 && pic.aspect > 0) {
        float want = pic.aspect, have = r.size.x / r.size.y;
        Vector2 size = have > want ? Vector2{r.size.y * want, r.size.y} : Vector2{r.size.x, r.size.x / want};
        r = {r.center() - size * 0.5f, size};
    }
    // Triangles in the unit square, (0, 0) at the lower left, three points each. Position and
    // texture are both worked out from the same point, so a partial fill cuts the picture off and
    // does not squeeze it.
    std::vector<Vector2> tris;
    if (img.type == ImageType::Filled)
        tris = FillTriangles(img.fillMethod, img.fillOrigin, img.fillClockwise, img.clampedFillAmount());
    else
        tris = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    if (tris.empty()) return;
    Mat4 m = WorldMatrix(img.transform());
    std::vector<SpriteVertex> verts;
    std::vector<uint32_t> idx;
    verts.reserve(tris.size());
    for (Vector2 q : tris) {
        Vector3 p = m.MultiplyPoint3x4({r.min.x + q.x * r.size.x, r.min.y + q.y * r.size.y, 0});
        // The press is applied after the world matrix, since its centre comes from world corners.
        Vector2 s = PressDown({p.x, p.y}, pressScale, pressCenter);
        float u = pic.u0 + (pic.u1 - pic.u0) * q.x;
        float v = pic.vBottom + (pic.vTop - pic.vBottom) * q.y;
        // Triangles share no vertices, so the indices simply count up.
        idx.push_back(static_cast<uint32_t>(verts.size()));
        verts.push_back(MakeSpriteVertex(s, u, v, color));
    }
    out.Add(pic.texture, verts, idx);
}

void UiSystem::DrawText(RenderWorld& rw, Text& txt, SpriteList& out, float pressScale, Vector2 pressCenter) {
    RectTransform* rt = txt.rectTransform();
    if (!rt || txt.text.empty()) return;
    Color color = txt.color * TintOf(txt);
    if (color.a <= 0) return;
    FontFace* face = fonts().Face(txt.bold);
    if (!face->loaded()) return;
    Mat4 m = WorldMatrix(txt.transform());
    // Glyphs are drawn at the size they have on the screen, so they stay sharp.
    float onScreen = Vector3{m.at(0, 0), m.at(1, 0), m.at(2, 0)}.magnitude();
    // At least 1, as the size is divided by further down.
    float size = std::max(txt.fontSize, 1.0f);
    UiRect r = rt->rect();
    const std::u32string text = DecodeUtf8(txt.text);
    // A wrapped text breaks its lines to fit instead, so it keeps its size.
    if (txt.shrinkToFit && !txt.wrap) size = SizeToFitWidth({face, size}, text, r.size.x);
    TextLayout layout = LayoutText({face, size}, text, r.size, txt.alignment, txt.wrap, txt.lineSpacing);
    // The layout stays in element units; only the glyph images are made in whole screen pixels.
    const int px = txt.glyphSizer_.Size(
        std::clamp(static_cast<int>(std::lround(size * onScreen)), 4, GlyphSizer::kLargest));
    // Uses the raster size really chosen, so rounding or clamping changes the sharpness and not
    // the extent. For size 20 at screen scale 1.5 and a raster size of 30, k is 1.5: a glyph 15
    // pixels wide takes 10 units, which the matrix turns back into 15 pixels.
    float k = static_cast<float>(px) / size; // raster pixels per element unit
    for (const PlacedGlyph& pg : layout.glyphs) {
        const GlyphImage& g = face->Glyph(rw.atlas(), pg.codepoint, px);
        // A glyph without a valid atlas rectangle is left out; the others keep their places, which
        // the layout has already fixed.
        if (!g.rect.valid()) continue;
        float x0 = r.min.x + pg.x + g.offsetX / k, top = r.min.y + pg.baseline + g.offsetTop / k;
        float x1 = x0 + g.width / k, bottom = top - g.height / k;
        auto corner = [&](float x, float y, float u, float v) {
            Vector3 p = m.MultiplyPoint3x4({x, y, 0});
            return MakeSpriteVertex(PressDown({p.x, p.y}, pressScale, pressCenter), u, v, color);
        };
        SpriteVertex q[4] = {corner(x0, bottom, g.rect.u0, g.rect.v1),
                             corner(x1, bottom, g.rect.u1, g.rect.v1), corner(x1, top, g.rect.u1, g.rect.v0),
                             corner(x0, top, g.rect.u0, g.rect.v0)};
        out.AddQuad({SpriteTexture::Kind::AtlasPage, g.rect.page}, q);
    }
}

// Appends text straight in screen pixels, outside any canvas, so neither tint nor press applies.
// The caller's list is added to and not cleared.
void UiSystem::AddScreenText(RenderWorld& rw, SpriteList& out, std::string_view utf8, Vector2 topLeft,
                             float px, Color color, bool bold) {
    FontFace* face = fonts().Face(bold);
    if (!face->loaded()) return;
    // Layout and raster share this whole size, so glyph offsets need no scaling as they do in
    // DrawText.
    int size = std::clamp(static_cast<int>(std::lround(px)), 4, 256);
    // With an empty box and no wrapping, the positions come out relative to the text's upper-left
    // corner, and topLeft is added to them below.
    TextLayout layout =
        LayoutText({face, static_cast<float>(size)}, DecodeUtf8(utf8), {0, 0}, TextAnchor::UpperLeft, false);
    for (const PlacedGlyph& pg : layout.glyphs) {
        const GlyphImage& g = face->Glyph(rw.atlas(), pg.codepoint, size);
        if (!g.rect.valid()) continue;
        float x0 = topLeft.x + pg.x + g.offsetX, top = topLeft.y + pg.baseline + g.offsetTop;
        float x1 = x0 + g.width, bottom = top - g.height;
        SpriteVertex q[4] = {MakeSpriteVertex({x0, bottom}, g.rect.u0, g.rect.v1, color),
                             MakeSpriteVertex({x1, bottom}, g.rect.u1, g.rect.v1, color),
                             MakeSpriteVertex({x1, top}, g.rect.u1, g.rect.v0, color),
                             MakeSpriteVertex({x0, top}, g.rect.u0, g.rect.v0, color)};
        out.AddQuad({SpriteTexture::Kind::AtlasPage, g.rect.page}, q);
    }
}

} // namespace engine
