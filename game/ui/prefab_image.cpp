#include "game/ui/prefab_image.h"

#include "engine/render/camera.h"
#include "engine/ui/sprite.h"

namespace game {

void PrefabImage::Reflect(engine::TypeBuilder<PrefabImage>& t) {
    t.Field("resource", &PrefabImage::resource);
}

void SkinPortraits::Reflect(engine::TypeBuilder<SkinPortraits>& t) {
    t.Field("cameras", &SkinPortraits::cameras)
        .Field("models", &SkinPortraits::models)
        .Field("framesToDraw", &SkinPortraits::framesToDraw);
}

void SkinPortraits::Update() {
    if (done_ || ++frames_ < framesToDraw) return;
    bool drawn = true;
    for (auto& c : cameras)
        if (c && c->renderRequested() && frames_ < 10 * framesToDraw) drawn = false; // a slow first frame
    if (!drawn) return;
    for (auto& m : models)
        if (m) m->SetActive(false);
    done_ = true;
}

} // namespace game
