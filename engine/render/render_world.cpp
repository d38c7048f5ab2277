/*
 * Keeps enabled render components in one list per kind and draws them through a backend. Attach
 * publishes the object as a service and adds a system that calls Draw after late update;
 * components then come and go through Track and Untrack. Each component stores its list and index,
 * which both methods must keep in step with the lists. Draw returns at once until a world and a
 * backend are set.
 */
#include "engine/render/render_world.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>

namespace engine {

RenderWorld::RenderWorld() = default;

RenderWorld::~RenderWorld() {
    Detach();
    // Components may outlive this object, so their back pointers are cleared; otherwise their
    // destructors would call Untrack on a dead tracker.
    for (auto& list : lists_)
        for (RenderComponent* c : list)
            c->tracker_ = nullptr;
}

void RenderWorld::Attach(World& world) {
    Detach();
    world_ = &world;
    world.SetService<RenderWorld>(this);
    systemId_ = world.AddSystem(Phase::AfterLateUpdate, [this] { Draw(); });
    // Components that were enabled before the render world arrived.
    for (RenderComponent* c : world.FindObjectsOfType<RenderComponent>())
        if (c->isActiveAndEnabled() && !c->tracker_) Track(c);
}

void RenderWorld::Detach() {
    if (!world_) return;
    world_->RemoveSystem(systemId_);
    // Another render world may have taken the service slot since, and its entry must stay.
    if (world_->service<RenderWorld>() == this) world_->SetService<RenderWorld>(nullptr);
    world_ = nullptr;
}

void RenderWorld::Track(RenderComponent* c) {
    int kind = -1;
    if (dynamic_cast<Renderer*>(c))
        kind = kRenderers;
    else if (dynamic_cast<Camera*>(c))
        kind = kCameras;
    else if (dynamic_cast<Light*>(c))
        kind = kLights;
    else if (dynamic_cast<BlobShadow*>(c))
        kind = kShadows;
    if (kind < 0) return;
    auto& list = lists_[kind];
    c->tracker_ = this;
    c->listKind_ = kind;
    c->listIndex_ = static_cast<int>(list.size());
    list.push_back(c);
}

void RenderWorld::Untrack(RenderComponent* c) {
    if (c->tracker_ != this || c->listKind_ < 0) return;
    auto& list = lists_[c->listKind_];
    size_t i = static_cast<size_t>(c->listIndex_);
    if (i < list.size() && list[i] == c) {
        // The last entry fills the gap, so removal takes constant time but changes the order:
        // taking b out of [a, b, c, d] leaves [a, d, c], with d's index now 1.
        list[i] = list.back();
        list[i]->listIndex_ = static_cast<int>(i);
        list.pop_back();
    }
    c->tracker_ = nullptr;
    c->listKind_ = c->listIndex_ = -1;
}

Material* RenderWorld::CreateMaterial(Color color, bool transparent, bool unlit) {
    auto m = std::make_unique<Material>();
    m->color = color;
    m->transparent = transparent;
    m->unlit = unlit;
    materials_.push_back(std::move(m));
    return materials_.back().get();
}

int RenderWorld::RenderTextureId(const std::string& name) {
    auto it = std::find(renderTextures_.begin(), renderTextures_.end(), name);
    // The id is the index in a list that only grows, so a known name gets its old id back.
    if (it != renderTextures_.end()) return static_cast<int>(it - renderTextures_.begin());
    renderTextures_.push_back(name);
    return static_cast<int>(renderTextures_.size()) - 1;
}

void RenderWorld::Draw() {
    if (!backend_ || !world_) return;
    auto start = std::chrono::steady_clock::now();
    backend_->BeginFrame(ScreenSize(*world_));
    std::vector<Camera*> cams;
    for (RenderComponent* c : cameras())
        cams.push_back(static_cast<Camera*>(c));
    // Render textures first (the screen may show them), then the screen cameras by depth.
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
        // Cameras of equal depth keep their list order, which an earlier Untrack may have changed.
        if (a->rendersToTexture() != b->rendersToTexture()) return a->rendersToTexture();
        return a->depth < b->depth;
    });
    bool screenCleared = false;
    frameCache_.NewDraw();
    for (Camera* cam : cams) {
        // The request is cleared before the frame is built, so one request gives an on-demand
        // camera one draw.
        if (cam->rendersToTexture() && cam->renderOnDemand && !cam->renderRequested()) continue;
        cam->ClearRenderRequest();
        BuildFrame(*this, *cam, frame_, &frameCache_);
        // True for each texture camera, but on the screen just for the first: screen depths 0 and
        // 1 give true, then false, so the second draws over the first.
        bool first = cam->rendersToTexture() || !screenCleared;
        backend_->DrawScene(*this, frame_, first);
        if (!cam->rendersToTexture()) screenCleared = true;
    }
    if (!screenCleared) backend_->ClearScreen(Color(0.12f, 0.13f, 0.16f));
    lastCpuMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

FrameStats RenderWorld::lastStats() const {
    FrameStats s;
    if (backend_) s = backend_->stats();
    s.cpuMs = lastCpuMs_;
    return s;
}

} // namespace engine
