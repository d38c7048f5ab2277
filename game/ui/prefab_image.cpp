/*
 * Draws the skin pictures in rounds that span several frames. Update counts the frames and ends a
 * round by switching the models off; LateUpdate keeps or restores the poses, lets unwanted
 * pictures go and starts the next round. The frame count and the three flags say where in the
 * round it stands.
 */
#include "game/ui/prefab_image.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/sprite.h"

namespace game {

void PrefabImage::Reflect(engine::TypeBuilder<PrefabImage>& t) {
    t.Field("resource", &PrefabImage::resource);
}

void SkinPortraits::Reflect(engine::TypeBuilder<SkinPortraits>& t) {
    t.Field("cameras", &SkinPortraits::cameras)
        .Field("models", &SkinPortraits::models)
        .Field("shownWith", &SkinPortraits::shownWith)
        .Field("framesToDraw", &SkinPortraits::framesToDraw);
}

void SkinPortraits::Update() {
    if (done_ || ++frames_ < framesToDraw) return;
    bool drawn = true;
    // A pending camera keeps the copies on, but with framesToDraw 3 the wait ends at frame 30 even
    // if it never draws.
    for (auto& c : cameras)
        if (c && c->renderRequested() && frames_ < 10 * framesToDraw) drawn = false; // a slow first frame
    if (!drawn) return;
    for (auto& m : models)
        if (m) m->SetActive(false);
    done_ = true;
}

void SkinPortraits::LateUpdate() {
    if (!done_) {
        // The pictures are drawn at the end of the copies' first frame on.
        if (frames_ == 1 && !again_) KeepPoses();
        if (frames_ == 1 && again_) {
            RestorePoses();
            for (auto& c : cameras)
                if (c) c->RequestRender();
        }
        return;
    }
    if (shownWith.empty()) return;
    const bool wanted = Wanted();
    if (!released_ && !wanted) {
        released_ = ReleasePictures(); // without a GPU there is nothing to let go, so nothing to redraw
    } else if (released_ && wanted) {
        for (auto& m : models)
            if (m) m->SetActive(true);
        released_ = false;
        done_ = false;
        again_ = true;
        // The next Update makes this 1, the frame on which LateUpdate restores the poses and asks
        // the cameras to draw.
        frames_ = 0;
    }
}

bool SkinPortraits::Wanted() const {
    for (const auto& s : shownWith)
        if (s && s->activeInHierarchy()) return true;
    return false;
}

void SkinPortraits::KeepPoses() {
    poses_.clear();
    std::vector<engine::Transform*> open;
    for (auto& m : models)
        if (m) open.push_back(&m->transform());
    // Walks each model and all its descendants with an explicit stack. Local values are kept, so
    // the order of the parts does not matter.
    while (!open.empty()) {
        engine::Transform* t = open.back();
        open.pop_back();
        poses_.push_back({t, t->localPosition(), t->localScale(), t->localRotation()});
        for (int i = 0; i < t->childCount(); ++i)
            open.push_back(t->GetChild(i));
    }
}

void SkinPortraits::RestorePoses() {
    // The copies' parts are never destroyed while the copies exist (they are only switched on and off).
    for (const Part& p : poses_) {
        p.transform->SetLocalPositionAndRotation(p.position, p.rotation);
        p.transform->SetLocalScale(p.scale);
    }
}

bool SkinPortraits::ReleasePictures() {
    engine::RenderWorld* rw = world().service<engine::RenderWorld>();
    if (!rw || !rw->backend()) return false;
    bool any = false;
    // The release call stands left of the ||, so it runs for every camera that qualifies; with
    // `any` first, the first success would skip the rest.
    for (auto& c : cameras)
        if (c && c->rendersToTexture())
            any = rw->backend()->ReleaseRenderTexture(rw->RenderTextureId(c->targetTexture)) || any;
    return any;
}

} // namespace game
