/*
 * Answers what is drawn where in a world's UI, and what a point hits. The outermost active
 * canvases are sorted first; layout then hands rectangles down each tree, and the same tree order
 * gives the list of graphics that hit tests search from its end. Nothing is cached here, so each
 * query walks the trees again. Hit tests read the rectangles the last layout left, so a layout has
 * to come before them.
 */
#include "engine/ui/ui_query.h"

#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

#include <algorithm>

namespace engine {

// Equal sorting orders fall back to the instance id, so the order does not depend on how the
// canvases were gathered.
std::vector<Canvas*> CanvasesInDrawOrder(const World& world) {
    std::vector<Canvas*> all;
    if (const UiSystem* ui = world.service<UiSystem>())
        all = ui->canvases();
    else
        all = world.FindObjectsOfType<Canvas>();
    std::erase_if(all, [](Canvas* c) {
        if (!c->isActiveAndEnabled()) return true;
        // A canvas inside another one is laid out as part of it.
        Transform* p = c->transform().parent();
        return p && p->gameObject().GetComponentInParent<Canvas>(true);
    });
    std::stable_sort(all.begin(), all.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject().GetInstanceID() < b->gameObject().GetInstanceID();
    });
    return all;
}

namespace {
// Lays out the tree below t, whose rectangle is rect: each element's rectangle is worked out once,
// from its parent's. Hidden elements wait until they are shown (the next layout, before any drawing
// or touch handling).
void LayoutBelow(Transform& t, const UiRect& rect) {
    for (Transform* ch : t.children()) {
        GameObject& o = ch->gameObject();
        if (!o.activeSelf()) continue;
        // Both look-ups in one pass over the element's components (the first of each, as GetComponent).
        RectTransform* r = nullptr;
        Canvas* c = nullptr;
        for (const auto& comp : o.components()) {
            if (comp->destroying()) continue;
            // Compares exact types, without a dynamic_cast per component; a class derived from
            // either one would not match.
            const std::type_info& type = typeid(*comp);
            if (!r && &type == &typeid(RectTransform))
                r = static_cast<RectTransform*>(comp.get());
            else if (!c && &type == &typeid(Canvas))
                c = static_cast<Canvas*>(comp.get());
        }
        if (r) r->ApplyLayout(rect);
        // A nested canvas hands down its own rectangle. An object with neither component gives its
        // children an empty one, not its parent's.
        if (c)
            LayoutBelow(*ch, c->rect());
        else
            LayoutBelow(*ch, r ? r->RectIn(rect) : UiRect{});
    }
}

// Parents are listed before their children and siblings in order, so a child lies over its parent.
void Collect(const Transform& t, std::vector<Graphic*>& out) {
    const GameObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    for (auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->visible()) out.push_back(g);
    for (Transform* ch : t.children())
        Collect(*ch, out);
}
} // namespace

void LayoutUi(World& world) {
    for (Canvas* c : CanvasesInDrawOrder(world)) {
        c->ApplyLayout();
        LayoutBelow(c->transform(), c->rect());
    }
}

std::vector<Graphic*> GraphicsInDrawOrder(const World& world) {
    std::vector<Graphic*> out;
    for (Canvas* c : CanvasesInDrawOrder(world))
        Collect(c->transform(), out);
    return out;
}

Graphic* RaycastUi(const World& world, Vector2 p) {
    std::vector<Graphic*> all = GraphicsInDrawOrder(world);
    // From the last drawn to the first. A graphic that is no raycast target lets the point through
    // to those beneath it.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        RectTransform* r = g->rectTransform();
        Vector2 local;
        if (r && r->ScreenToLocal(p, local) && r->rect().Contains(local)) return g;
    }
    return nullptr;
}

bool IsPointerOverUi(const World& world, Vector2 p) {
    return RaycastUi(world, p) != nullptr;
}

bool IsPointerOverGameObject(const World& world, int fingerId) {
    for (const Touch& t : Touches(world))
        if (t.fingerId == fingerId) return IsPointerOverUi(world, t.position);
    return false;
}

// A target with no button or toggle at or above it still stops the tap: the result is null, not a
// button further down.
Selectable* SelectableAt(const World& world, Vector2 p) {
    Graphic* g = RaycastUi(world, p);
    return g ? g->GetComponentInParent<Selectable>() : nullptr;
}

} // namespace engine
