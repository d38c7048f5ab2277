#pragma once
// An offscreen OpenGL context (SDL's offscreen video driver in tests and CI) with the renderer on it,
// and a world with the render service, for tests that look at real pixels.
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_types.h"
#include "engine/render/render_world.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace testgl {

struct Pixel {
    int r, g, b, a;
};

class GlContext {
public:
    // Opens a hidden window of the given size with a GL 3.3 core (or GLES 3.0) context; err says why not.
    bool Open(int w, int h, std::string& err, bool es = false) {
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            err = SDL_GetError();
            return false;
        }
        started_ = true;
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        window_ = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            err = SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            err = SDL_GetError();
            return false;
        }
        gl.es = es;
        std::string missing;
        if (!gl.Load([](const char* n) { return SDL_GL_GetProcAddress(n); }, missing)) {
            err = "missing " + missing;
            return false;
        }
        return true;
    }
    ~GlContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    engine::GlApi gl;

private:
    bool started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// A world with a render service drawing through a GL renderer on a w×h screen.
class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kW = 200, kH = 300;

    void SetUp() override {
        engine::RegisterRenderTypes(registry);
        world = std::make_unique<engine::World>(registry);
        screen.width = kW;
        screen.height = kH;
        world->SetService<engine::Screen>(&screen);
        render.Attach(*world);
        std::string err;
        ASSERT_TRUE(gl.Open(kW, kH, err)) << "no offscreen GL context: " << err;
        renderer = std::make_unique<engine::GlRenderer>(gl.gl, world->log());
        ASSERT_TRUE(renderer->Init(err)) << err;
        render.SetBackend(renderer.get());
    }
    void TearDown() override {
        render.SetBackend(nullptr);
        renderer.reset();
        render.Detach();
    }

    // Draws one frame and reads the screen back.
    void DrawFrame() {
        world->Step(1.0f / 60);
        pixels = renderer->ReadScreen(width, height);
    }
    Pixel At(int x, int y) const { // origin lower-left
        size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    engine::TypeRegistry registry;
    std::unique_ptr<engine::World> world;
    engine::Screen screen;
    engine::RenderWorld render;
    GlContext gl;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

inline bool Near(Pixel p, int r, int g, int b, int tolerance = 6) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

inline std::string Show(Pixel p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

} // namespace testgl
