/*
 * Hides a building once the player is well past it on z, and otherwise shows it in its transparent
 * or original materials, depending on whether ViewRayHit returns this object. Awake sorts the
 * meshes into shop and logo lists, which Show and Dress then walk. Both remember what they last
 * applied and touch the renderers only on a change, so a renderer altered elsewhere is not put
 * right until the next change.
 */
#include "game/camera/front_transparents.h"

#include "engine/core/world.h"
#include "game/camera/view_ray.h"
#include "game/flow/game_manager.h"

#include <algorithm>

namespace game {

void FrontTransparents::Reflect(engine::TypeBuilder<FrontTransparents>& t) {
    t.Field("aboutShops", &FrontTransparents::aboutShops)
        .Field("buildingLogo", &FrontTransparents::buildingLogo)
        .Field("shopOriginal", &FrontTransparents::shopOriginal)
        .Field("shopTransparent", &FrontTransparents::shopTransparent)
        .Field("logoOriginal", &FrontTransparents::logoOriginal)
        .Field("logoTransparent", &FrontTransparents::logoTransparent);
}

void FrontTransparents::Awake() {
    // A list already filled in the scene is taken as it stands, and the logo count is then not
    // checked.
    if (!aboutShops.empty()) return;
    std::vector<engine::MeshRenderer*> all = gameObject().GetComponentsInChildren<engine::MeshRenderer>(true);
    if (buildingLogo.size() != 2)
        world().log().Warning(engine::Cat("FrontTransparents on ", name(), ": ", buildingLogo.size(),
                                          " logo meshes where two are expected"));
    for (engine::MeshRenderer* r : all) {
        const bool isLogo = std::any_of(buildingLogo.begin(), buildingLogo.end(),
                                        [r](const auto& logo) { return logo.get() == r; });
        if (!isLogo) aboutShops.emplace_back(r);
    }
}

void FrontTransparents::Show(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    for (auto& r : aboutShops)
        if (r) r->SetEnabled(shown);
    for (auto& r : buildingLogo)
        if (r) r->SetEnabled(shown);
}

void FrontTransparents::Dress(const engine::Material* shop, const engine::Material* logo) {
    if (shop == dressedShop_ && logo == dressedLogo_) return;
    dressedShop_ = shop;
    dressedLogo_ = logo;
    for (auto& r : aboutShops)
        if (r) r->SetMaterial(shop);
    for (auto& r : buildingLogo)
        if (r) r->SetMaterial(logo);
}

void FrontTransparents::Update() {
    GameManager* gm = GameManager::GM();
    if (!gm || !gm->player) return;
    // Buildings stand still: their z is read again only when their pose stamp moves.
    if (const uint64_t stamp = transform().poseStamp(); stamp != zStamp_) {
        zStamp_ = stamp;
        z_ = transform().position().z;
    }
    // A building at z = 10 is still shown with the player at 12 and hidden at 12.5. Hidden
    // buildings skip the ray test.
    if (gm->player->transform().position().z > z_ + 2.0f) {
        Show(false);
        return;
    }
    Show(true);
    engine::GameObject* hit = ViewRayHit(world());
    // With nothing hit the last materials stay on; only a hit on another object brings the
    // originals back.
    if (!hit) return;
    if (hit == &gameObject())
        Dress(shopTransparent, logoTransparent);
    else
        Dress(shopOriginal, logoOriginal);
}

} // namespace game
