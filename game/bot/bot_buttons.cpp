#include "game/bot/bot_buttons.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_query.h"

#include <algorithm>

namespace game {

namespace {
// Where an object stands in the hierarchy: its scene (in the order scenes were made), then its sibling
// index at each level from the top. Sorting by it gives the order of a walk of the scenes.
std::vector<int> HierarchyPlace(const engine::Transform& t) {
    std::vector<int> place;
    for (const engine::Transform* at = &t; at; at = at->parent())
        place.push_back(at->GetSiblingIndex());
    const engine::Scene* scene = t.gameObject().scene();
    place.push_back(scene ? scene->handle : 0);
    std::reverse(place.begin(), place.end());
    return place;
}

void Collect(const engine::GameObject& o, std::vector<engine::Button*>& out) {
    if (o.destroying() || !o.activeInHierarchy()) return;
    o.GetComponents<engine::Button>(out);
    for (const engine::Transform* child : o.transform().children())
        Collect(child->gameObject(), out);
}
} // namespace

std::vector<engine::Button*> ButtonsOnShow(const engine::World& world) {
    std::vector<std::pair<std::vector<int>, engine::Canvas*>> canvases;
    for (engine::Canvas* c : engine::CanvasesInDrawOrder(world))
        canvases.emplace_back(HierarchyPlace(c->transform()), c);
    std::sort(canvases.begin(), canvases.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<engine::Button*> out;
    for (const auto& [place, canvas] : canvases)
        Collect(canvas->gameObject(), out);
    return out;
}

} // namespace game
