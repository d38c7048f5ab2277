/*
 * Draws frames through GL: the batches of a FrameList as instanced meshes with a sky, and
 * SpriteLists on the screen. Init has to succeed first; until then DrawScene and DrawSprites
 * return at once. BeginFrame sets the screen size that the later calls use, DrawScene then runs
 * once per camera, into the screen or a render texture, and DrawSprites can show what those
 * cameras drew. Meshes and atlas pages are uploaded on first use and again when their version
 * changes. All passes share the GL state, so each one sets what it relies on.
 */
#include "engine/render/gl_renderer.h"

#include "engine/core/log.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/render_world.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

namespace engine {

namespace {
// With a buffer bound, GL reads the pointer argument of its attribute and index calls as a byte
// offset into that buffer.
void* Offset(size_t bytes) {
    return reinterpret_cast<void*>(bytes);
}
} // namespace

// Makes no GL objects; those wait for Init.
GlRenderer::GlRenderer(const GlApi& gl, Log& log) : gl_(gl), targets_(gl, log) {}

// Deletes GL objects, so the context must still be current. The destructor of targets_ runs after
// this and finds its lists already empty.
GlRenderer::~GlRenderer() {
    DeleteAll();
}

std::string GlRenderer::shaderVersionLine() const {
    // The version has to be the first thing in a shader, so this line goes ahead of the defines.
    // ES fragment shaders have no default float precision, hence the precision lines.
    return gl_.es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// Returns 0 on failure with the reason in err, and leaves no shader or program behind in that
// case. The defines pick the variant, which lets one source text serve several programs.
unsigned GlRenderer::Compile(const char* vs, const char* fs, const char* what, std::string& err,
                             const std::string& defines) {
    std::string head = shaderVersionLine() + defines;
    auto stage = [&](GLenum kind, const char* body) -> unsigned {
        unsigned s = gl_.CreateShader(kind);
        // GL joins the strings in order, so the version and the defines come before the body
        // without copying it.
        const char* parts[2] = {head.c_str(), body};
        gl_.ShaderSource(s, 2, parts, nullptr);
        gl_.CompileShader(s);
        int ok = 0;
        gl_.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // A longer log is cut to fit; GL ends it with a zero within the given size.
            char buf[2048] = {};
            gl_.GetShaderInfoLog(s, sizeof buf, nullptr, buf);
            err = Cat("the ", what, kind == GL_VERTEX_SHADER ? " vertex" : " fragment",
                      " shader does not compile: ", buf);
            gl_.DeleteShader(s);
            return 0;
        }
        return s;
    };
    unsigned v = stage(GL_VERTEX_SHADER, vs);
    if (!v) return 0;
    unsigned f = stage(GL_FRAGMENT_SHADER, fs);
    if (!f) {
        gl_.DeleteShader(v);
        return 0;
    }
    unsigned p = gl_.CreateProgram();
    gl_.AttachShader(p, v);
    gl_.AttachShader(p, f);
    gl_.LinkProgram(p);
    // A shader attached to a program is only marked for deletion here and goes when the program
    // does, so this is right whether or not the link succeeded.
    gl_.DeleteShader(v);
    gl_.DeleteShader(f);
    int ok = 0;
    gl_.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        gl_.GetProgramInfoLog(p, sizeof buf, nullptr, buf);
        err = Cat("the ", what, " shaders do not link: ", buf);
        gl_.DeleteProgram(p);
        return 0;
    }
    return p;
}

// Compiles the programs in a chain, each one only if those before it succeeded. A nonzero
// spriteCellProgram_ at the end therefore stands for all of them, and err keeps the first failure.
bool GlRenderer::Init(std::string& err) {
    bool compiled = true;
    for (unsigned v = 0; v < kMeshVariants && compiled; ++v) {
        // The variant number is a set of bits, and DrawScene builds the same bits from a batch to
        // pick its program.
        std::string defines =
            std::string(v & kFogged ? "#define FOG 1\n" : "") + (v & kCutaway ? "#define CUTAWAY 1\n" : "");
        MeshProgram& p = meshPrograms_[v];
        p.id = Compile(shaders::kMeshVertex, shaders::kMeshFragment, "mesh", err, defines);
        compiled = p.id != 0;
        if (!compiled) break;
        // A uniform that a variant does not use has location -1, and setting that location does
        // nothing, so the variants need no separate cases here.
        p.uViewProj = gl_.GetUniformLocation(p.id, "uViewProj");
        p.uLightDir = gl_.GetUniformLocation(p.id, "uLightDir");
        p.uLightColor = gl_.GetUniformLocation(p.id, "uLightColor");
        p.uAmbient = gl_.GetUniformLocation(p.id, "uAmbient");
        p.uEye = gl_.GetUniformLocation(p.id, "uEye");
        p.uFogColor = gl_.GetUniformLocation(p.id, "uFogColor");
        p.uFog = gl_.GetUniformLocation(p.id, "uFog");
        p.uUnlit = gl_.GetUniformLocation(p.id, "uUnlit");
        p.uCutaway = gl_.GetUniformLocation(p.id, "uCutaway");
    }
    if (compiled) skyProgram_ = Compile(shaders::kSkyVertex, shaders::kSkyFragment, "sky", err);
    if (skyProgram_)
        spriteProgram_ = Compile(shaders::kSpriteVertex, shaders::kSpriteFragment, "sprite", err);
    if (spriteProgram_)
        spriteCellProgram_ =
            Compile(shaders::kSpriteVertex, shaders::kSpriteFragment, "sprite", err, "#define CELL 1\n");
    if (!spriteCellProgram_) {
        DeleteAll();
        return false;
    }
    uSkyTop_ = gl_.GetUniformLocation(skyProgram_, "uTop");
    uSkyHorizon_ = gl_.GetUniformLocation(skyProgram_, "uHorizon");
    uSkyPitch_ = gl_.GetUniformLocation(skyProgram_, "uPitch");
    uSkyTan_ = gl_.GetUniformLocation(skyProgram_, "uTanHalfFov");
    uSpriteScreen_ = gl_.GetUniformLocation(spriteProgram_, "uScreen");
    uSpriteTex_ = gl_.GetUniformLocation(spriteProgram_, "uTexture");
    uCellScreen_ = gl_.GetUniformLocation(spriteCellProgram_, "uScreen");
    uCellTex_ = gl_.GetUniformLocation(spriteCellProgram_, "uTexture");
    uCell_ = gl_.GetUniformLocation(spriteCellProgram_, "uCell");
    uCellEdges_ = gl_.GetUniformLocation(spriteCellProgram_, "uCellEdges");

    // The sky's triangle reads no attributes, but a core context draws nothing unless some vertex
    // array is bound.
    gl_.GenVertexArrays(1, &emptyVao_);
    gl_.GenBuffers(1, &instanceVbo_);
    gl_.GenVertexArrays(1, &spriteVao_);
    gl_.GenBuffers(1, &spriteVbo_);
    gl_.GenBuffers(1, &spriteEbo_);
    gl_.BindVertexArray(spriteVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // The index buffer binding is stored in the vertex array bound at that moment, so spriteVao_
    // has to be bound before it.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteEbo_);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                            Offset(offsetof(SpriteVertex, x)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                            Offset(offsetof(SpriteVertex, u)));
    gl_.EnableVertexAttribArray(2);
    // Normalised: the colour bytes 0 to 255 reach the shader as 0 to 1.
    gl_.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                            Offset(offsetof(SpriteVertex, r)));
    gl_.BindVertexArray(0);
    ready_ = true;
    return true;
}

// Each name is tested and then cleared, so this also works after an Init that failed halfway, and
// a second call finds nothing to delete.
void GlRenderer::DeleteAll() {
    targets_.DeleteAll();
    for (GpuMesh& m : meshes_) {
        if (m.vao) gl_.DeleteVertexArrays(1, &m.vao);
        if (m.vbo) gl_.DeleteBuffers(1, &m.vbo);
        if (m.ebo) gl_.DeleteBuffers(1, &m.ebo);
    }
    meshes_.clear();
    for (AtlasTexture& a : atlas_)
        if (a.tex) gl_.DeleteTextures(1, &a.tex);
    atlas_.clear();
    for (MeshProgram& p : meshPrograms_) {
        if (p.id) gl_.DeleteProgram(p.id);
        // Also forgets the remembered uniform values, which belonged to the deleted program.
        p = {};
    }
    for (unsigned* p : {&skyProgram_, &spriteProgram_, &spriteCellProgram_})
        if (*p) {
            gl_.DeleteProgram(*p);
            *p = 0;
        }
    for (unsigned* v : {&emptyVao_, &spriteVao_})
        if (*v) {
            gl_.DeleteVertexArrays(1, v);
            *v = 0;
        }
    for (unsigned* b : {&instanceVbo_, &spriteVbo_, &spriteEbo_})
        if (*b) {
            gl_.DeleteBuffers(1, b);
            *b = 0;
        }
    ready_ = false;
}

// Call it before the frame's other drawing. The size is cut to whole pixels and is at least 1x1,
// so a minimised window with size 0 still gives a valid viewport and no division by zero.
void GlRenderer::BeginFrame(Vector2 screen) {
    screenW_ = std::max(1, static_cast<int>(screen.x));
    screenH_ = std::max(1, static_cast<int>(screen.y));
    stats_ = {};
    // The count in targets_ runs on from frame to frame, so this start value is what a frame's own
    // share is measured from.
    batchesBefore_ = targets_.batches();
}

void GlRenderer::ClearScreen(Color c) {
    targets_.BindScreen(screenW_, screenH_);
    gl_.ClearColor(c.r, c.g, c.b, 1);
    // Clearing depth obeys the depth mask, so with the mask off the old depth would remain.
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Returns the GPU copy of a mesh, uploading it when it is new or its version has moved on. The id
// must not be negative. The reference holds until meshes_ grows, and an upload leaves other
// buffers and no vertex array bound, so the caller binds its own afterwards.
GlRenderer::GpuMesh& GlRenderer::Mesh(RenderWorld& rw, int id) {
    if (static_cast<int>(meshes_.size()) <= id) meshes_.resize(static_cast<size_t>(id) + 1);
    GpuMesh& g = meshes_[static_cast<size_t>(id)];
    int version = rw.meshes().version(id);
    if (g.vao && g.version == version) return g;
    const MeshData md = ShareFlatCorners(rw.meshes().Get(id));
    if (!g.vao) {
        gl_.GenVertexArrays(1, &g.vao);
        gl_.GenBuffers(1, &g.vbo);
        gl_.GenBuffers(1, &g.ebo);
    }
    gl_.BindVertexArray(g.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(md.vertices.size() * sizeof(MeshVertex)),
                   md.vertices.data(), GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(md.indices.size() * sizeof(uint32_t)),
                   md.indices.data(), GL_STATIC_DRAW);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            Offset(offsetof(MeshVertex, position)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            Offset(offsetof(MeshVertex, normal)));
    // Attributes 2 to 4 are the rows of the model matrix and 5 is the colour. They advance once
    // per instance, not per vertex. Their pointers are left to DrawScene, because the offset
    // differs for each batch.
    for (unsigned a = 2; a <= 5; ++a) {
        gl_.EnableVertexAttribArray(a);
        gl_.VertexAttribDivisor(a, 1);
    }
    gl_.BindVertexArray(0);
    g.version = version;
    // Counted from the data actually uploaded, after ShareFlatCorners, since that is what the draw
    // call runs through.
    g.indexCount = static_cast<int>(md.indices.size());
    return g;
}

// Returns the left edge of the target's cell within its framebuffer, 0 for the screen. DrawScene
// keeps it in originX_ to shift the cutaway circle.
int GlRenderer::BindTarget(const CameraFrame& cam) {
    if (cam.renderTexture < 0) {
        targets_.BindScreen(screenW_, screenH_);
        return 0;
    }
    return targets_.Bind(cam.renderTexture, std::max(cam.width, 1), std::max(cam.height, 1)).x;
}

void GlRenderer::DrawSky(const CameraFrame& cam) {
    // On the far plane, behind everything drawn so far; it leaves the depth as it was.
    gl_.Enable(GL_DEPTH_TEST);
    // Cleared depth equals the far plane's, so a strict less-than test would reject the whole sky.
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_FALSE);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.UseProgram(skyProgram_);
    gl_.Uniform3f(uSkyTop_, cam.skyTop.r, cam.skyTop.g, cam.skyTop.b);
    gl_.Uniform3f(uSkyHorizon_, cam.skyHorizon.r, cam.skyHorizon.g, cam.skyHorizon.b);
    gl_.Uniform1f(uSkyPitch_, cam.pitchDeg * kDeg2Rad);
    // The clamp keeps the tangent finite and above zero: 60 degrees gives tan 30, about 0.577,
    // while 180 would run off towards infinity.
    gl_.Uniform1f(uSkyTan_, std::tan(Clamp(cam.fieldOfView, 1e-3f, 179.0f) * kDeg2Rad * 0.5f));
    gl_.BindVertexArray(emptyVao_);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    gl_.DepthMask(GL_TRUE);
    stats_.drawCalls++;
    stats_.triangles += 1;
}

// Uniform values stay with their program, so the camera's are sent once per program and scene
// however often the batches switch between variants. DrawScene clears cameraSet before its first
// batch; otherwise the next camera would draw with this one's matrices.
GlRenderer::MeshProgram& GlRenderer::UseMeshProgram(unsigned variant, const CameraFrame& cam) {
    MeshProgram& p = meshPrograms_[variant];
    gl_.UseProgram(p.id);
    if (p.cameraSet) return p;
    p.cameraSet = true;
    const Mat4 vp = cam.projection * cam.view;
    gl_.UniformMatrix4fv(p.uViewProj, 1, GL_FALSE, vp.m);
    const Vector3 l = cam.lightDirection.normalized();
    gl_.Uniform3f(p.uLightDir, l.x, l.y, l.z);
    gl_.Uniform3f(p.uLightColor, cam.lightColor.r, cam.lightColor.g, cam.lightColor.b);
    gl_.Uniform3f(p.uAmbient, cam.ambient.r, cam.ambient.g, cam.ambient.b);
    if (variant & kFogged) {
        gl_.Uniform3f(p.uEye, cam.eye.x, cam.eye.y, cam.eye.z);
        // Fog fades to the horizon colour, the same one the background is cleared to, so that
        // distant things melt into it.
        gl_.Uniform3f(p.uFogColor, cam.skyHorizon.r, cam.skyHorizon.g, cam.skyHorizon.b);
        gl_.Uniform2f(p.uFog, cam.fogStart, cam.fogEnd);
    }
    if (variant & kCutaway)
        gl_.Uniform4f(p.uCutaway, cam.cutawayX + static_cast<float>(originX_), cam.cutawayY,
                      cam.cutawayRadius, 1);
    return p;
}

// Draws one camera's list in the order given, which has to be solid batches first and see-through
// ones after. With clear false only the depth is wiped, so the scene is laid over the picture
// already there.
void GlRenderer::DrawScene(RenderWorld& rw, const FrameList& frame, bool clear) {
    if (!ready_) return;
    const CameraFrame& cam = frame.camera;
    originX_ = BindTarget(cam);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    // Set before clearing, because the depth clear obeys this mask.
    gl_.DepthMask(GL_TRUE);
    if (clear) {
        Color c = cam.transparentBackground ? Color::clear() : cam.skyHorizon;
        gl_.ClearColor(c.r, c.g, c.b, c.a);
        gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        gl_.Clear(GL_DEPTH_BUFFER_BIT);
    }
    // The sky goes between the solid world and the see-through things, which blend over it. At and below
    // the horizon it is the horizon's colour, which the screen was cleared to: a view that looks down far
    // enough has no sky to draw.
    bool skyDue = clear && cam.drawSky && cam.pitchDeg + 0.5f * cam.fieldOfView > 0;
    if (frame.batches.empty()) {
        if (skyDue) DrawSky(cam);
        return;
    }

    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t bytes = frame.instances.size() * sizeof(InstanceData);
    if (bytes > instanceCapacity_) {
        // At least doubling keeps a slowly growing scene from making new storage each frame: a
        // need of 5000 bytes with room for 4096 makes 8192.
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    // The instances of all batches go up in one piece, and each batch later points at its own
    // stretch.
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), frame.instances.data());

    for (MeshProgram& p : meshPrograms_)
        p.cameraSet = false;

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    // Meshes wind counter-clockwise about their outward normals in the world; the view's z flip makes
    // that clockwise on screen.
    gl_.FrontFace(GL_CW);
    bool blending = false, behind = false;
    for (const DrawBatch& b : frame.batches) {
        if (b.mesh < 0 || b.count == 0) continue;
        // Comes before the blending switch below, because DrawSky turns blending off and depth
        // writes on. It turns culling off as well, so that is put back here.
        if (skyDue && b.transparent) {
            skyDue = false;
            DrawSky(cam);
            gl_.Enable(GL_CULL_FACE);
        }
        if (b.transparent != blending) {
            blending = b.transparent;
            if (blending) {
                gl_.Enable(GL_BLEND);
                gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                // See-through things are still tested against depth but do not write it, so they
                // do not hide one another.
                gl_.DepthMask(GL_FALSE);
            } else {
                gl_.Disable(GL_BLEND);
                gl_.DepthMask(GL_TRUE);
            }
        }
        // A silhouette shows only where something nearer has been drawn.
        if (b.silhouette != behind) {
            behind = b.silhouette;
            gl_.DepthFunc(behind ? GL_GREATER : GL_LEQUAL);
        }
        const unsigned variant =
            (b.fogged ? kFogged : 0u) | (b.cutaway && cam.cutawayRadius > 0 ? kCutaway : 0u);
        MeshProgram& program = UseMeshProgram(variant, cam);
        const float u = b.unlit ? 1.0f : 0.0f;
        // Remembered per program across batches and scenes, as GL keeps the value too; it is sent
        // only when it changes.
        if (u != program.unlit) {
            program.unlit = u;
            gl_.Uniform1f(program.uUnlit, u);
        }
        GpuMesh& m = Mesh(rw, b.mesh);
        gl_.BindVertexArray(m.vao);
        // Mesh may have bound its own vertex buffer, and the pointers set next take whichever
        // buffer is bound.
        gl_.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // GL 3.3 and ES 3.0 have no first-instance argument, so the pointers are moved instead.
        // With 64 bytes per instance, a batch starting at instance 10 has its rows at 640, 656 and
        // 672 and its colour at 688.
        size_t base = static_cast<size_t>(b.first) * sizeof(InstanceData);
        for (unsigned r = 0; r < 3; ++r)
            gl_.VertexAttribPointer(2 + r, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                    Offset(base + offsetof(InstanceData, row) + r * 4 * sizeof(float)));
        gl_.VertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                Offset(base + offsetof(InstanceData, color)));
        gl_.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                  static_cast<GLsizei>(b.count));
        stats_.drawCalls++;
        stats_.batches++;
        stats_.instances += static_cast<int>(b.count);
        // Widened before multiplying so that large counts do not overflow an int: 36 indices drawn
        // 10 times make 120 triangles.
        stats_.triangles += static_cast<long long>(m.indexCount / 3) * b.count;
    }
    // Still due when the list held no see-through batch to draw.
    if (skyDue) DrawSky(cam);
    stats_.culled += frame.culled;
    gl_.BindVertexArray(0);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
}

// Returns the page's texture brought up to date, or 0 for a page the atlas does not have and that
// was never uploaded. May change the texture binding, so callers bind the result themselves.
unsigned GlRenderer::AtlasPage(RenderWorld& rw, int page) {
    if (static_cast<int>(atlas_.size()) <= page) atlas_.resize(static_cast<size_t>(page) + 1);
    AtlasTexture& a = atlas_[static_cast<size_t>(page)];
    if (page >= rw.atlas().pageCount()) return a.tex;
    if (!a.tex) {
        gl_.GenTextures(1, &a.tex);
        gl_.BindTexture(GL_TEXTURE_2D, a.tex);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const ImageAtlas& atlas = rw.atlas();
    if (a.version != atlas.version(page)) {
        gl_.BindTexture(GL_TEXTURE_2D, a.tex);
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The page's storage is made once and left unfilled: only the rows that hold pixels are ever
        // sampled, and those are sent as they change, a block of rows at a time.
        if (a.version == 0)
            gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ImageAtlas::kPageSize, ImageAtlas::kPageSize, 0,
                           GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // A version of 0 means nothing has been sent yet; later calls ask only for the rows
        // changed since the version uploaded last.
        const AtlasRows changed = atlas.ChangedSince(page, a.version);
        for (int y = changed.first; y < changed.end;) {
            int block = 0;
            const uint8_t* rows = atlas.Row(page, y, block);
            // Row reports how many rows can be read on from y. With 80 rows changed and 64 on
            // offer, the first turn sends 64 and the second the 16 that remain.
            const int n = std::min(block, changed.end - y);
            gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, y, ImageAtlas::kPageSize, n, GL_RGBA, GL_UNSIGNED_BYTE,
                              rows);
            y += n;
        }
        a.version = atlas.version(page);
    }
    return a.tex;
}

// Draws in list order without a depth test, so later sprites cover earlier ones.
void GlRenderer::DrawSprites(RenderWorld& rw, const SpriteList& list) {
    if (!ready_ || list.draws.empty()) return;
    targets_.BindScreen(screenW_, screenH_);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.Enable(GL_BLEND);
    // The source factor is one because the colours count as already multiplied by their alpha.
    gl_.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The plain program comes last and so stays in use, which matches inCell starting as false. In
    // the other order the first atlas sprites would be drawn with the cell program.
    for (auto [program, screen, tex] : {std::tuple{spriteCellProgram_, uCellScreen_, uCellTex_},
                                        std::tuple{spriteProgram_, uSpriteScreen_, uSpriteTex_}}) {
        gl_.UseProgram(program);
        gl_.Uniform2f(screen, static_cast<float>(screenW_), static_cast<float>(screenH_));
        gl_.Uniform1i(tex, 0);
    }
    bool inCell = false;
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindVertexArray(spriteVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    size_t vbytes = list.vertices.size() * sizeof(SpriteVertex);
    if (vbytes > spriteVboCapacity_) {
        spriteVboCapacity_ = std::max(vbytes, spriteVboCapacity_ * 2);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteVboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), list.vertices.data());
    // Bound while spriteVao_ is, so the binding lands in the vertex array the draws use.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteEbo_);
    size_t ibytes = list.indices.size() * sizeof(uint32_t);
    if (ibytes > spriteEboCapacity_) {
        spriteEboCapacity_ = std::max(ibytes, spriteEboCapacity_ * 2);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteEboCapacity_), nullptr,
                       GL_STREAM_DRAW);
    }
    gl_.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), list.indices.data());
    for (const SpriteDraw& d : list.draws) {
        unsigned tex = 0;
        const GlRenderTargets::Place* cell = nullptr;
        if (d.texture.kind == SpriteTexture::Kind::AtlasPage)
            tex = AtlasPage(rw, d.texture.index);
        else if ((cell = targets_.Find(d.texture.index)))
            tex = cell->texture;
        if (!tex) tex = AtlasPage(rw, 0); // a render texture not drawn yet shows as white
        if ((cell != nullptr) != inCell) {
            inCell = cell != nullptr;
            gl_.UseProgram(inCell ? spriteCellProgram_ : spriteProgram_);
        }
        if (cell) {
            const float w = static_cast<float>(cell->sheetWidth), x = static_cast<float>(cell->x);
            // Maps the sprite's 0 to 1 onto its cell: the second 128 pixel cell of a 512 wide
            // sheet starts at 0.25 and spans 0.25.
            gl_.Uniform2f(uCell_, x / w, static_cast<float>(cell->width) / w);
            // Half a pixel in from either side, so that linear filtering does not blend in the
            // neighbouring cell: 128.5/512 to 255.5/512 for that same cell.
            gl_.Uniform2f(uCellEdges_, (x + 0.5f) / w, (x + static_cast<float>(cell->width) - 0.5f) / w);
        }
        gl_.BindTexture(GL_TEXTURE_2D, tex);
        gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_INT,
                         Offset(d.first * sizeof(uint32_t)));
        stats_.drawCalls++;
        stats_.triangles += d.count / 3;
    }
    gl_.BindVertexArray(0);
    gl_.Disable(GL_BLEND);
}

// Rows come bottom first, four bytes per pixel. Read before the buffers are swapped; afterwards
// the back buffer's contents are undefined.
std::vector<uint8_t> GlRenderer::ReadScreen(int& w, int& h) {
    w = screenW_;
    h = screenH_;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    targets_.BindScreen(w, h);
    // Rows are packed without padding, to match the size of px.
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

std::vector<uint8_t> GlRenderer::ReadRenderTexture(int id, int& w, int& h) {
    return targets_.Read(id, w, h);
}

// Sprites that still name this id afterwards are drawn with atlas page 0 until a camera draws into
// it again.
bool GlRenderer::ReleaseRenderTexture(int id) {
    return targets_.Release(id);
}

} // namespace engine
