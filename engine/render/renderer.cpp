/*
 * Answers what a renderer is drawn with: its colour, its mesh id and its boxes. The id and the
 * boxes go through Resolve, which looks the mesh name up and caches the result.
 */
#include "engine/render/renderer.h"

#include "engine/core/world.h"
#include "engine/render/frame.h"
#include "engine/render/render_world.h"

#include <cmath>

namespace engine {

void Renderer::SetMaterial(const Material* m) {
    material = m;
    color = {};
}

Color Renderer::materialColor() const {
    if (color.set) return color.value;
    return material ? material->color : Color::white();
}

void Renderer::SetMaterialColor(Color c) {
    color = {true, c};
}

void Renderer::Resolve() const {
    RenderWorld* rw = world().service<RenderWorld>();
    // The mesh name is a public field and the service can change, so the cache holds just while
    // both are the same as at the last lookup.
    if (resolved_ && resolvedName_ == mesh && resolvedWith_ == rw) return;
    resolved_ = true;
    resolvedName_ = mesh;
    resolvedWith_ = rw;
    resolvedId_ = -1;
    resolvedBounds_ = {};
    if (rw) {
        resolvedId_ = rw->meshes().Find(mesh);
        if (resolvedId_ >= 0) resolvedBounds_ = rw->meshes().Get(resolvedId_).bounds;
    } else if (IsBuiltinMesh(mesh)) {
        // Without a render world (headless) the shape is made just for its box.
        resolvedBounds_ = MakeBuiltinMesh(mesh).bounds;
        // Any id from 0 up keeps the error below quiet; meshId still gives -1 without a render
        // world.
        resolvedId_ = 0;
    }
    if (resolvedId_ < 0 && !warned_) {
        warned_ = true;
        world().log().Error(
            Cat("renderer on \"", gameObject().name, "\": no mesh \"", mesh, "\"; it draws nothing"));
    }
}

int Renderer::meshId() const {
    Resolve();
    return world().service<RenderWorld>() ? resolvedId_ : -1;
}

Bounds Renderer::localBounds() const {
    Resolve();
    return resolvedBounds_;
}

Bounds Renderer::bounds() const {
    Bounds local = localBounds();
    Mat4 m = WorldMatrix(transform());
    Vector3 c = m.MultiplyPoint3x4(local.center);
    Vector3 e;
    // Absolute matrix entries give the world box around the turned one: extents (1, 2, 0) turned
    // 90 degrees about z become (2, 1, 0).
    for (int r = 0; r < 3; ++r) {
        float s = std::fabs(m.at(r, 0)) * local.extents.x + std::fabs(m.at(r, 1)) * local.extents.y +
                  std::fabs(m.at(r, 2)) * local.extents.z;
        (&e.x)[r] = s;
    }
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

} // namespace engine
