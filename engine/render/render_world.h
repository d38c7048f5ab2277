#pragma once
// The renderer's side of a world: the lists of renderers, cameras, lights and shadows, the meshes,
// the image atlas of sprites and glyphs, and the render textures. Published as a world service; it
// draws in the after-every-frame phase when a GPU backend is attached, and is plain bookkeeping
// without one (headless runs, tests).
#include "engine/render/frame.h"
#include "engine/render/image_atlas.h"
#include "engine/render/material.h"
#include "engine/render/mesh_library.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class BlobShadow;
class Camera;
class GlRenderer;
class Light;
class Renderer;
class RenderComponent;
class World;

class RenderWorld {
public:
    RenderWorld();
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // Publishes this as the world's render service, takes in the renderers that already exist and
    // draws every frame from now on. The world must outlive this object.
    void Attach(World& world);
    void Detach();
    World* world() const { return world_; }

    // The GPU backend that draws; null draws nothing.
    void SetBackend(GlRenderer* backend) { backend_ = backend; }
    GlRenderer* backend() const { return backend_; }

    MeshLibrary& meshes() { return meshes_; }
    ImageAtlas& atlas() { return atlas_; }

    // Materials made in code live as long as the render world.
    Material* CreateMaterial(Color color, bool transparent = false, bool unlit = false);

    // Render textures by name; ids are stable.
    int RenderTextureId(const std::string& name);
    const std::string& renderTextureName(int id) const { return renderTextures_[static_cast<size_t>(id)]; }
    int renderTextureCount() const { return static_cast<int>(renderTextures_.size()); }

    const std::vector<RenderComponent*>& renderers() const { return lists_[kRenderers]; }
    const std::vector<RenderComponent*>& cameras() const { return lists_[kCameras]; }
    const std::vector<RenderComponent*>& lights() const { return lists_[kLights]; }
    const std::vector<RenderComponent*>& shadows() const { return lists_[kShadows]; }

    // Draws every camera through the backend (the after-every-frame step does this).
    void Draw();
    // Figures of the frame drawn so far (draw calls and triangles come from the backend; the CPU time
    // is that of building and submitting the 3D view).
    FrameStats lastStats() const;

private:
    friend class RenderComponent;
    enum { kRenderers, kCameras, kLights, kShadows, kListCount };
    void Track(RenderComponent* c);
    void Untrack(RenderComponent* c);

    World* world_ = nullptr;
    int systemId_ = 0;
    GlRenderer* backend_ = nullptr;
    MeshLibrary meshes_;
    ImageAtlas atlas_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::string> renderTextures_;
    std::vector<RenderComponent*> lists_[kListCount];
    FrameList frame_;
    FrameCache frameCache_; // shared by the cameras of each draw
    double lastCpuMs_ = 0;
};

} // namespace engine
