#pragma once
// What one camera draws in one frame, built on the CPU without touching the GPU: the visible
// renderers grouped into instanced batches (one per mesh and shading), the blob shadows and the
// see-through objects back to front.
#include "engine/core/color.h"
#include "engine/render/mat4.h"

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class RenderWorld;

struct InstanceData {
    float row[3][4]; // the model matrix's first three rows
    float color[4];
};

struct DrawBatch {
    int mesh = -1;
    uint32_t first = 0; // into FrameList::instances
    uint32_t count = 0;
    bool transparent = false;
    bool unlit = false;
    bool cutaway = false;    // opened round the camera's focus (see Material::cutaway)
    bool silhouette = false; // drawn only where something nearer hides it (flat, blended)
    bool fogged = false;     // some of it may lie far enough away for the distance fog
};

struct CameraFrame {
    Mat4 view, projection;
    Vector3 eye, forward;
    float fieldOfView = 60;
    float pitchDeg = 0; // elevation of the view direction above the horizon
    Color skyTop, skyHorizon;
    bool drawSky = true;
    bool transparentBackground = false;
    float fogStart = 0, fogEnd = 0;
    Vector3 lightDirection; // the way the light travels
    Color lightColor, ambient;
    int width = 0, height = 0;
    int renderTexture = -1; // -1: the screen
    // The cut-away circle in the camera's pixels (origin lower left): centre and radius; radius 0: none.
    float cutawayX = 0, cutawayY = 0, cutawayRadius = 0;
};

struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
    int batches = 0;
    int instances = 0;
    int culled = 0;
    int targetBatches = 0; // batches of render textures handed to the driver (views that share a sheet: one)
    double cpuMs = 0;      // building and submitting
};

struct FrameList {
    CameraFrame camera;
    std::vector<InstanceData> instances;
    // Solid batches first, then the shadow batch, then the see-through ones in drawing order.
    std::vector<DrawBatch> batches;
    int culled = 0;
    void Clear() {
        instances.clear();
        batches.clear();
        culled = 0;
    }
};

// What the cameras of one draw share: each renderer's world matrix, bounding sphere, mesh and layer, worked
// out by the first camera that looks at it (nothing moves between the cameras of one draw), and the solid
// batches' buckets, kept from draw to draw so that building a frame allocates nothing once they have grown.
struct FrameCache {
    struct Pose {
        Mat4 world;
        Vector3 center;    // of the bounding sphere, in the world
        float radius = 0;  // of the bounding sphere
        float scale = 0;   // the longest of the world matrix's axes
        int mesh = -1;     // the renderer's mesh (-1: none)
        int layer = 0;     // its object's layer
        uint32_t draw = 0; // the draw it holds for
    };
    std::vector<Pose> poses; // by index in RenderWorld::renderers()
    uint32_t draw = 1;
    std::vector<std::vector<InstanceData>> solid; // by (mesh, shading); empty between frames
    std::vector<uint8_t> solidFogged;

    // Forgets the poses: once at the start of each draw, before which things may have moved.
    void NewDraw() { ++draw; }
};

// How far (in pixels) a coarser version of a shape may draw its surface from the full shape's.
inline constexpr float kMaxDetailErrorPixels = 0.5f;
// How much nearer than the fog's start (world units) a thing's far side may come and still be drawn as
// if fogged: room for the rounding of the distance worked out for each pixel.
inline constexpr float kFogStartMargin = 0.01f;

// Builds what camera sees of the render world into out (cleared first). Shapes far enough away are drawn
// with coarser versions of themselves (MeshLibrary::Detail); only batches that reach the fog's start are
// marked to be fogged.
// The cameras of one draw may share a cache (see FrameCache); without one, every pose is worked out anew.
void BuildFrame(RenderWorld& rw, const Camera& camera, FrameList& out, FrameCache* cache = nullptr);

// The frustum planes of a view-projection matrix (inward normals), and a sphere test against them.
struct Frustum {
    float plane[6][4];
    static Frustum FromMatrix(const Mat4& viewProjection);
    bool SphereVisible(Vector3 center, float radius) const;
};

// The model matrix of a transform: its parents' matrices times its own position, rotation and scale.
Mat4 WorldMatrix(const class Transform& t);

} // namespace engine
