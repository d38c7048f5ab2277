#pragma once
// Draws frame lists and sprite lists with OpenGL 3.3 core or OpenGL ES 3.0 (the context must be
// current on this thread for the whole life of the object).
#include "engine/render/frame.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_render_targets.h"
#include "engine/render/sprite_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Log;
class RenderWorld;

class GlRenderer {
public:
    GlRenderer(const GlApi& gl, Log& log);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and makes the buffers; false with err set when the driver refuses.
    bool Init(std::string& err);

    // Starts a frame on a screen of this many pixels; resets the figures.
    void BeginFrame(Vector2 screenSize);
    void ClearScreen(Color c);
    // Draws one camera's view to its target (the screen or a render texture); clear first if asked.
    void DrawScene(RenderWorld& rw, const FrameList& frame, bool clear);
    // Draws UI triangles over the screen.
    void DrawSprites(RenderWorld& rw, const SpriteList& list);

    // The screen's pixels, bottom row first, RGBA.
    std::vector<uint8_t> ReadScreen(int& width, int& height);
    // A render texture's pixels (empty when it has not been drawn yet), bottom row first, RGBA.
    std::vector<uint8_t> ReadRenderTexture(int id, int& width, int& height);
    // Lets a render texture's picture go, and the depth buffer of its size once no picture of that size
    // is left; it shows and reads as not drawn until it is drawn again. False when there was none.
    bool ReleaseRenderTexture(int id);

    FrameStats stats() const {
        FrameStats s = stats_;
        s.targetBatches = static_cast<int>(targets_.batches() - batchesBefore_);
        return s;
    }
    // Batches of render textures handed to the driver and maybe not finished yet; at most a couple.
    size_t targetsInFlight() const { return targets_.inFlight(); }
    std::string shaderVersionLine() const;

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int version = 0;
        int indexCount = 0;
    };
    struct AtlasTexture {
        unsigned tex = 0;
        int version = 0;
    };
    // A mesh program variant: what its pixels work out (see shaders::kMeshFragment).
    enum MeshVariant : unsigned { kFogged = 1, kCutaway = 2, kMeshVariants = 4 };
    struct MeshProgram {
        unsigned id = 0;
        int uViewProj = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uEye = -1, uFogColor = -1,
            uFog = -1, uUnlit = -1, uCutaway = -1;
        float unlit = -1;       // what uUnlit holds
        bool cameraSet = false; // it holds the current view's camera and light
    };
    unsigned Compile(const char* vs, const char* fs, const char* what, std::string& err,
                     const std::string& defines = {});
    MeshProgram& UseMeshProgram(unsigned variant, const CameraFrame& cam);
    GpuMesh& Mesh(RenderWorld& rw, int id);
    // Binds the camera's target for drawing: the x of its left edge there, in pixels.
    int BindTarget(const CameraFrame& cam);
    unsigned AtlasPage(RenderWorld& rw, int page);
    void DrawSky(const CameraFrame& cam);
    void DeleteAll();

    const GlApi& gl_;
    bool ready_ = false;
    std::array<MeshProgram, kMeshVariants> meshPrograms_;
    unsigned skyProgram_ = 0, spriteProgram_ = 0, spriteCellProgram_ = 0;
    unsigned emptyVao_ = 0, instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned spriteVao_ = 0, spriteVbo_ = 0, spriteEbo_ = 0;
    size_t spriteVboCapacity_ = 0, spriteEboCapacity_ = 0;
    std::vector<GpuMesh> meshes_;
    GlRenderTargets targets_;
    std::vector<AtlasTexture> atlas_;
    int screenW_ = 1, screenH_ = 1;
    int originX_ = 0; // where the view being drawn starts in its target, in pixels
    FrameStats stats_;
    long long batchesBefore_ = 0; // render texture batches handed to the driver before this frame
    // Uniform locations.
    int uSkyTop_ = -1, uSkyHorizon_ = -1, uSkyPitch_ = -1, uSkyTan_ = -1;
    int uSpriteScreen_ = -1, uSpriteTex_ = -1;
    int uCellScreen_ = -1, uCellTex_ = -1, uCell_ = -1, uCellEdges_ = -1;
};

} // namespace engine
