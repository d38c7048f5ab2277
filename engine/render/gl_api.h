/*
 * Keeps a single list of GL functions and expands it twice: here into the function pointers of
 * GlApi, and in GlApi::Load into the look-ups that fill them, so that the two cannot drift apart.
 * The pointer types and the GL constants come from whichever header the platform branch includes.
 * The pointers start out null, so Load has to succeed before anything is called through them.
 * GlRenderer and GlRenderTargets are then handed the filled table as a const reference and make
 * their GL calls through it. The es flag stands outside the list, and Load leaves it as it was.
 */
#pragma once
// The OpenGL functions the renderer uses, loaded at run time through the platform's look-up
// (SDL_GL_GetProcAddress), so that no GL library is linked and the same code drives desktop GL 3.3
// core and OpenGL ES 3.0 contexts.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h> // WebGL 2: the OpenGL ES 3.0 names and types
#else
#include <GL/glcorearb.h>
#endif
#include <string>

namespace engine {

// Each entry gives a function's pointer type and its name without the gl prefix.
// X(PFNGLVIEWPORTPROC, Viewport) becomes a member called Viewport here and a look-up of
// "glViewport" in Load. A function the renderer newly needs takes one more line and nothing else,
// but it has to exist in both desktop GL 3.3 core and ES 3.0, since one name that is not found
// makes Load return false. The backslashes join the list into one logical line before comments are
// stripped, so a // comment between two entries would swallow the entries after it. The last entry
// has no backslash.
#define HT_GL_FUNCTIONS(X)                                                                                   \
    X(PFNGLGETSTRINGPROC, GetString)                                                                         \
    X(PFNGLGETERRORPROC, GetError)                                                                           \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                     \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                           \
    X(PFNGLSCISSORPROC, Scissor)                                                                             \
    X(PFNGLCLEARPROC, Clear)                                                                                 \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                       \
    X(PFNGLENABLEPROC, Enable)                                                                               \
    X(PFNGLDISABLEPROC, Disable)                                                                             \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                         \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                         \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                         \
    X(PFNGLCULLFACEPROC, CullFace)                                                                           \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                         \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                   \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                   \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                 \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                           \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                   \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                 \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                   \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                   \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                         \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                 \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                       \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                         \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                         \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                         \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                         \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                         \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                           \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                             \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                       \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                       \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                       \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                       \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                 \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                 \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                     \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                                     \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                   \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                                 \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                       \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                     \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                     \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                       \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                 \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                 \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                 \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                             \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                       \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                           \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                           \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                     \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                             \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                     \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                       \
    X(PFNGLFINISHPROC, Finish)                                                                               \
    X(PFNGLFENCESYNCPROC, FenceSync)                                                                         \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                                               \
    X(PFNGLDELETESYNCPROC, DeleteSync)

// A plain table of pointers that owns nothing in GL. GlRenderTargets keeps a reference to it and
// calls through it even in its destructor, so the table has to outlive the objects it is handed
// to. On some platforms, Windows among them, a looked-up pointer belongs to the context that was
// current at the time, so Load is called with the renderer's context current and one table serves
// one context. The es flag has to be right before GlRenderer::Init, because the version line put
// in front of every shader is chosen by it.
struct GlApi {
// The null default makes a pointer that was never looked up recognisable, and Load tests for the
// same null after each look-up. The semicolon is part of the macro because the list puts nothing
// between its entries.
#define HT_GL_MEMBER(type, name) type name = nullptr;
    // Declares one member per entry, in the order of the list. A call such as gl_.Viewport(0, 0,
    // w, h) reads like a method call but goes through the pointer, and the compiler checks its
    // arguments against the PFNGL type. The macro is undefined straight afterwards so that it does
    // not leak into the files that include this header.
    HT_GL_FUNCTIONS(HT_GL_MEMBER)
#undef HT_GL_MEMBER

    bool es = false; // an OpenGL ES context (shaders get the ES version line)

    // Looks every function up; false with the missing names in missing.
    bool Load(void* (*lookup)(const char* name), std::string& missing);
};

} // namespace engine
