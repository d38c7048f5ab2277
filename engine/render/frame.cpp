/*
 * Turns the world's renderers, shadows and lights into a flat list of instances and draw batches
 * for one camera. BuildFrame first fills the camera's data, then culls each renderer and sorts it
 * into solid buckets, the focus's body parts or the see-through list. Batches come out in drawing
 * order: solids, focus silhouettes, focus body, blob shadows, then see-through objects from far to
 * near. Each batch names a contiguous range of the instance array, so instances and batches must
 * be appended together. A shared FrameCache lets several cameras reuse the same poses and bucket
 * storage.
 */
#include "engine/render/frame.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The parent's matrix goes on the left, so a point passes through the local transform first and
// then up the chain. Multiplying whole matrices keeps the skew a rotated child gets under an
// unevenly scaled parent, which a single position, rotation and scale could not hold.
Mat4 WorldMatrix(const Transform& t) {
    Mat4 local = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() ? WorldMatrix(*t.parent()) * local : local;
}

Frustum Frustum::FromMatrix(const Mat4& m) {
    // Each plane is a sum or difference of the matrix's last row and one of the others.
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        // Planes come in pairs per row, even ones adding and odd ones subtracting: i = 3 gives the
        // last row minus row 1, the upper side of the view. Points inside get a positive value
        // from all six.
        int row = i / 2;
        float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        float len = 0;
        for (int c = 0; c < 4; ++c)
            f.plane[i][c] = m.at(3, c) + sign * m.at(row, c);
        len = std::sqrt(f.plane[i][0] * f.plane[i][0] + f.plane[i][1] * f.plane[i][1] +
                        f.plane[i][2] * f.plane[i][2]);
        // Unit normals make a plane's value a distance in world units, which SphereVisible needs
        // to compare with a radius.
        if (len > 0)
            for (float& v : f.plane[i])
                v /= len;
    }
    return f;
}

// Rejects a sphere only when it lies wholly behind one plane. Near a corner of the view a sphere
// may pass while outside, which costs a draw but loses nothing visible.
bool Frustum::SphereVisible(Vector3 c, float r) const {
    for (const auto& p : plane)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

namespace {

void Fill(InstanceData& d, const Mat4& m, Color c) {
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 4; ++col)
            d.row[r][col] = m.at(r, col);
    d.color[0] = c.r;
    d.color[1] = c.g;
    d.color[2] = c.b;
    d.color[3] = c.a;
}

struct Pending {
    int mesh;
    bool unlit;
    bool cutaway;
    bool fogged;
    float depth;
    InstanceData data;
};

// A body part of the camera's focus, drawn after the rest of the solid world.
struct FocusPart {
    int mesh;
    bool unlit;
    bool fogged;
    InstanceData data;
};

// Climbs from t through its parents; root counts as below itself.
bool Below(const Transform* t, const Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

// The cut-away circle round the camera's focus, in the camera's pixels.
void SetupCutaway(const Camera& cam, CameraFrame& f) {
    GameObject* focus = cam.focus.get();
    if (!focus || !focus->activeInHierarchy() || cam.cutawayRadius <= 0) return;
    const Vector3 p = focus->transform().position() + cam.focusOffset;
    const float depth = Vector3::Dot(p - f.eye, f.forward);
    // A focus at or behind the near plane has no usable circle, and the depth is a divisor further
    // down.
    if (depth <= cam.nearClipPlane) return;
    const Vector3 s = cam.WorldToScreenPoint(p);
    const float tanHalf = std::tan(Clamp(cam.fieldOfView, 1e-3f, 179.0f) * kDeg2Rad * 0.5f);
    f.cutawayX = s.x;
    f.cutawayY = s.y;
    // World units become pixels at the focus's depth: radius 2.2 at depth 10, with height 1280 and
    // a 60 degree view, gives 2.2 * 640 / (0.577 * 10), about 244 pixels.
    f.cutawayRadius = cam.cutawayRadius * (static_cast<float>(f.height) * 0.5f) / (tanHalf * depth);
}

void SetupCamera(RenderWorld& rw, const Camera& cam, CameraFrame& f) {
    const Transform& t = cam.transform();
    Vector2 size = cam.pixelSize();
    f.width = static_cast<int>(size.x);
    f.height = static_cast<int>(size.y);
    f.view = cam.viewMatrix();
    f.projection = cam.projectionMatrix();
    f.eye = t.position();
    f.forward = t.forward();
    f.fieldOfView = cam.fieldOfView;
    // Rounding can push a unit vector's y slightly past 1, where asin would return NaN.
    f.pitchDeg = std::asin(Clamp(f.forward.y, -1.0f, 1.0f)) * kRad2Deg;
    f.skyTop = cam.skyTop;
    f.skyHorizon = cam.skyHorizon;
    f.transparentBackground = cam.transparentBackground;
    f.drawSky = !cam.transparentBackground;
    f.fogStart = cam.fogStart;
    f.fogEnd = cam.fogEnd;
    f.renderTexture = cam.rendersToTexture() ? rw.RenderTextureId(cam.targetTexture) : -1;
    f.lightDirection = DefaultLightDirection();
    f.lightColor = Color(1.0f, 0.96f, 0.88f);
    f.ambient = Color(0.42f, 0.45f, 0.52f);
    // Only the first light in the list counts; the values set above stand when there is none.
    for (RenderComponent* c : rw.lights()) {
        auto* l = static_cast<Light*>(c);
        f.lightDirection = l->transform().forward();
        f.lightColor = l->color * l->intensity;
        f.ambient = l->ambient;
        break;
    }
    SetupCutaway(cam, f);
}

} // namespace

// Cameras that share a cache within one draw must see the renderer list in the same order, since
// poses are stored by index. The cache's draw value has to change before objects move, or their
// old poses are used again. Without a shared cache a local one lasts for this call.
void BuildFrame(RenderWorld& rw, const Camera& cam, FrameList& out, FrameCache* shared) {
    FrameCache own;
    FrameCache& cache = shared ? *shared : own;
    out.Clear();
    SetupCamera(rw, cam, out.camera);
    // The view is applied first, so the planes taken from this product are in world space and test
    // world positions directly.
    const Mat4 viewProj = out.camera.projection * out.camera.view;
    const Frustum frustum = Frustum::FromMatrix(viewProj);
    const unsigned mask = cam.cullingMask();
    const Vector3 eye = out.camera.eye, fwd = out.camera.forward;
    // Pixels per world unit at unit depth: a shape far enough away is drawn with a coarser version of
    // itself, while that stays within kMaxDetailErrorPixels of the full shape on screen.
    const float tanHalf = std::tan(Clamp(out.camera.fieldOfView, 1e-3f, 179.0f) * kDeg2Rad * 0.5f);
    // At height 1280 and a 60 degree view this is 640 / 0.577, about 1109 pixels.
    const float pixelsAtUnitDepth = static_cast<float>(out.camera.height) * 0.5f / tanHalf;
    const float nearest = std::max(cam.nearClipPlane, 1e-3f);
    // A sphere whose far side is nearer than this is out of the fog's reach.
    const float fogFrom = out.camera.fogStart - kFogStartMargin;
    auto fogged = [&](Vector3 center, float radius) { return (center - eye).magnitude() + radius > fogFrom; };

    // Solid instances grouped by (mesh, shading) in buckets; see-through ones sorted by depth later.
    MeshLibrary& meshes = rw.meshes();
    std::vector<std::vector<InstanceData>>& solid = cache.solid;
    std::vector<uint8_t>& solidFogged = cache.solidFogged;
    // Two buckets per mesh, lit and unlit, with room for eight meshes more. The buckets only grow,
    // so their storage is kept for later frames.
    const size_t buckets = static_cast<size_t>(meshes.count() + 8) * 2;
    if (solid.size() < buckets) {
        solid.resize(buckets);
        solidFogged.resize(buckets);
    }
    std::vector<Pending> clear;
    // The focus's body parts, when hidden parts are to show as a silhouette.
    const Transform* focus = cam.focus && cam.silhouetteColor.a > 0.001f ? &cam.focus->transform() : nullptr;
    std::vector<FocusPart> body;
    const std::vector<RenderComponent*>& renderers = rw.renderers();
    if (cache.poses.size() < renderers.size()) cache.poses.resize(renderers.size());
    for (size_t index = 0; index < renderers.size(); ++index) {
        auto* r = static_cast<Renderer*>(renderers[index]);
        FrameCache::Pose& pose = cache.poses[index];
        // The first camera of a draw computes the pose, before any culling, since the layer mask
        // and frustum differ per camera. Later ones sharing the cache reuse it.
        if (pose.draw != cache.draw) {
            pose.draw = cache.draw;
            pose.layer = r->gameObject().layer();
            pose.mesh = r->meshId();
            // Without a mesh the matrix and sphere keep old values; the mesh < 0 check below skips
            // the renderer before they are read.
            if (pose.mesh >= 0) {
                const Bounds bounds = meshes.Get(pose.mesh).bounds;
                pose.world = WorldMatrix(r->transform());
                pose.center = pose.world.MultiplyPoint3x4(bounds.center);
                const Vector3 e = bounds.extents;
                pose.radius = pose.scale = 0;
                // Each matrix column's length is the scale along that axis. Summing the scaled
                // extents gives a radius no smaller than the box's half diagonal: extents (1, 1,
                // 1) unscaled give 3, against about 1.73.
                for (int col = 0; col < 3; ++col) {
                    Vector3 axis{pose.world.at(0, col), pose.world.at(1, col), pose.world.at(2, col)};
                    const float length = axis.magnitude();
                    pose.radius += length * (&e.x)[col];
                    pose.scale = std::max(pose.scale, length);
                }
            }
        }
        const int layer = pose.layer;
        // A layer outside 0 to 31 has no bit in the mask, so such objects are drawn by every
        // camera, and the shift stays in range.
        if (layer >= 0 && layer < 32 && !(mask & (1u << layer))) continue;
        int mesh = pose.mesh;
        if (mesh < 0) continue;
        const Mat4& m = pose.world;
        const Vector3 center = pose.center;
        const float radius = pose.radius, scale = pose.scale;
        if (!frustum.SphereVisible(center, radius)) {
            out.culled++;
            continue;
        }
        // Measured to the near side of the sphere, so detail suits the closest part of a large
        // object. If that side reaches the near plane, the full mesh stays and the division is
        // skipped.
        const float depth = Vector3::Dot(center - eye, fwd) - radius;
        if (depth > nearest)
            mesh = meshes.Detail(mesh, scale * pixelsAtUnitDepth / depth, kMaxDetailErrorPixels);
        Color color = r->materialColor();
        const bool distant = fogged(center, radius);
        // Tested before the focus, so a see-through or cut-away body part is sorted with the other
        // see-through objects and gets no silhouette.
        if (r->transparent() || r->cutaway()) {
            Pending p{mesh, r->unlit(), r->cutaway(), distant, Vector3::Dot(center - eye, fwd), {}};
            Fill(p.data, m, color);
            clear.push_back(p);
            continue;
        }
        if (focus && Below(&r->transform(), focus) && dynamic_cast<const SkinnedMeshRenderer*>(r)) {
            FocusPart& part = body.emplace_back(FocusPart{mesh, r->unlit(), distant, {}});
            Fill(part.data, m, color);
            continue;
        }
        // Mesh 7 unlit has key 15, which the loop below decodes as 15 / 2 = 7 and 15 % 2 = 1.
        size_t key = static_cast<size_t>(mesh) * 2 + (r->unlit() ? 1 : 0);
        // Detail may return a mesh id beyond the buckets made above.
        if (key >= solid.size()) {
            solid.resize(key + 1);
            solidFogged.resize(key + 1);
        }
        Fill(solid[key].emplace_back(), m, color);
        // One instance within the fog's reach marks its whole batch as fogged.
        solidFogged[key] |= distant ? 1 : 0;
    }
    for (size_t key = 0; key < solid.size(); ++key) {
        if (solid[key].empty()) continue;
        DrawBatch b;
        b.mesh = static_cast<int>(key / 2);
        b.unlit = key % 2 == 1;
        b.first = static_cast<uint32_t>(out.instances.size());
        b.count = static_cast<uint32_t>(solid[key].size());
        b.fogged = solidFogged[key] != 0;
        out.instances.insert(out.instances.end(), solid[key].begin(), solid[key].end());
        out.batches.push_back(b);
        // Emptied here because a shared cache carries the buckets to the next camera, which would
        // otherwise draw these instances again.
        solid[key].clear();
        solidFogged[key] = 0;
    }

    // The focus's body: first its silhouette where the world drawn so far hides it, then the body itself,
    // which covers the silhouette wherever it is in sight.
    if (!body.empty()) {
        // Brings parts with the same mesh and shading together so that they can share a batch.
        std::stable_sort(body.begin(), body.end(), [](const FocusPart& a, const FocusPart& b) {
            return a.mesh != b.mesh ? a.mesh < b.mesh : a.unlit < b.unlit;
        });
        // Every silhouette precedes every body part, so the body cannot count as something hiding
        // itself.
        for (int pass = 0; pass < 2; ++pass)
            for (const FocusPart& part : body) {
                const bool silhouette = pass == 0;
                // Silhouettes are flat, so lit and unlit parts of one mesh can share a silhouette
                // batch.
                const bool unlit = silhouette || part.unlit;
                // A batch can grow only while its range ends at the last instance; otherwise its
                // count would take in instances of another batch.
                if (out.batches.empty() || out.batches.back().mesh != part.mesh ||
                    out.batches.back().silhouette != silhouette || out.batches.back().unlit != unlit ||
                    out.batches.back().first + out.batches.back().count != out.instances.size()) {
                    DrawBatch b;
                    b.mesh = part.mesh;
                    b.silhouette = silhouette;
                    b.transparent = silhouette;
                    b.unlit = unlit;
                    b.first = static_cast<uint32_t>(out.instances.size());
                    out.batches.push_back(b);
                }
                out.batches.back().fogged |= part.fogged;
                InstanceData d = part.data;
                if (silhouette) {
                    const Color s = cam.silhouetteColor;
                    d.color[0] = s.r, d.color[1] = s.g, d.color[2] = s.b, d.color[3] = s.a;
                }
                out.instances.push_back(d);
                out.batches.back().count++;
            }
    }

    // Blob shadows: one batch of dark discs on the ground.
    int disc = meshes.Find("disc");
    DrawBatch shadows;
    shadows.mesh = disc;
    shadows.transparent = true;
    shadows.unlit = true;
    shadows.first = static_cast<uint32_t>(out.instances.size());
    for (RenderComponent* c : rw.shadows()) {
        auto* s = static_cast<BlobShadow*>(c);
        int layer = s->gameObject().layer();
        if (layer >= 0 && layer < 32 && !(mask & (1u << layer))) continue;
        Vector3 p = s->transform().position();
        float diameter = 0, alpha = 0;
        s->ShapeAt(p.y, diameter, alpha);
        if (alpha <= 0.001f || diameter <= 0) continue;
        // The small lift keeps the disc from lying in the same plane as the ground and flickering
        // against it.
        Vector3 at{p.x, s->groundHeight + 0.02f, p.z};
        if (!frustum.SphereVisible(at, diameter * 0.5f)) {
            out.culled++;
            continue;
        }
        Fill(out.instances.emplace_back(), Mat4::TRS(at, {}, {diameter, 1, diameter}),
             Color(0.05f, 0.06f, 0.1f, alpha));
        shadows.fogged |= fogged(at, diameter * 0.5f);
    }
    // Skipped shadows add no instance, so the difference counts those kept, and an empty batch is
    // not added.
    shadows.count = static_cast<uint32_t>(out.instances.size()) - shadows.first;
    if (shadows.count > 0) out.batches.push_back(shadows);

    // See-through objects back to front; neighbours with the same mesh share a batch.
    std::stable_sort(clear.begin(), clear.end(),
                     [](const Pending& a, const Pending& b) { return a.depth > b.depth; });
    for (const Pending& p : clear) {
        // Only neighbours merge, since the depth order must hold: meshes A, B, A make three
        // batches. The last test keeps the shadow batch to itself, even when the first see-through
        // object is an unlit disc too.
        if (out.batches.empty() || !out.batches.back().transparent || out.batches.back().mesh != p.mesh ||
            out.batches.back().unlit != p.unlit || out.batches.back().cutaway != p.cutaway ||
            out.batches.back().first + out.batches.back().count != out.instances.size() ||
            (shadows.count > 0 && out.batches.back().first == shadows.first)) {
            DrawBatch b;
            b.mesh = p.mesh;
            b.transparent = true;
            b.unlit = p.unlit;
            b.cutaway = p.cutaway;
            b.first = static_cast<uint32_t>(out.instances.size());
            out.batches.push_back(b);
        }
        out.instances.push_back(p.data);
        out.batches.back().count++;
        out.batches.back().fogged |= p.fogged;
    }
}

} // namespace engine
