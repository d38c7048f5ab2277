// A stage-sized scene of 2 000 objects: CPU time to build a frame, and to build and submit it to the
// GPU (an offscreen context on SDL's offscreen driver), with the draw calls and triangles it takes.
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_types.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

using engine::Vector3;

// Fills a world with 2000 objects and a camera, and times how long the renderer's CPU side takes
// on it, first for building the frame list alone and then for a full draw through OpenGL. Stage is
// the scene both benchmarks share; each run creates its own and can switch it to the wide view.
// The world is never stepped, so every iteration of a run works on the same still scene. The
// counters describe the last frame and tell how much work the time paid for.
struct Stage {
    engine::TypeRegistry registry;
    std::unique_ptr<engine::World> world;
    engine::Screen screen{1080, 1920, 400};
    engine::RenderWorld render;
    engine::Camera* camera = nullptr;

    Stage() {
        // The types are registered before the world is built on the registry, and render is
        // attached before the first object is created.
        engine::RegisterRenderTypes(registry);
        world = std::make_unique<engine::World>(registry);
        world->SetService<engine::Screen>(&screen);
        render.Attach(*world);
        const char* meshes[] = {"cube",    "roundedBox", "sphere", "cylinder",
                                "capsule", "cone",       "torus",  "plane"};
        const engine::Material* glass = render.CreateMaterial({0.6f, 0.8f, 1, 0.4f}, true);
        engine::Random& rnd = world->random();
        int made = 0;
        // Characters and pedestrians: a root with a shadow and five body parts.
        for (int c = 0; c < 60; ++c, ++made) {
            auto* root = world->CreateGameObject("Walker");
            root->transform().SetPosition({rnd.Range(-30.0f, 30.0f), 0, rnd.Range(-30.0f, 30.0f)});
            root->AddComponent<engine::BlobShadow>();
            for (int p = 0; p < 5; ++p, ++made) {
                auto* part = world->CreateGameObject("Part", &root->transform());
                // The parts stack from 0.4 up to 0.4 + 0.3 * 4 = 1.6, where the sphere sits on
                // four capsules.
                part->transform().SetLocalPosition({0, 0.4f + 0.3f * p, 0});
                part->transform().SetLocalScale({0.5f, 0.3f, 0.5f});
                auto* r = part->AddComponent<engine::SkinnedMeshRenderer>();
                r->mesh = p == 4 ? "sphere" : "capsule";
                r->SetMaterialColor({rnd.Range(0.0f, 1.0f), 0.5f, 0.5f});
            }
        }
        // Shop fronts (some see-through), props, money and boxes.
        while (made < 2000) {
            auto* o = world->CreateGameObject("Prop");
            o->transform().SetPosition(
                {rnd.Range(-30.0f, 30.0f), rnd.Range(0.0f, 3.0f), rnd.Range(-30.0f, 30.0f)});
            o->transform().SetEulerAngles({0, rnd.Range(0.0f, 360.0f), 0});
            float s = rnd.Range(0.3f, 2.5f);
            o->transform().SetLocalScale({s, s, s});
            auto* r = o->AddComponent<engine::MeshRenderer>();
            // made runs from 360 to 1999, so each of the eight meshes is used 205 times. Glass
            // goes to every 40th prop, 41 in all; as 40 is a multiple of 8 and of 10, those are
            // all cubes with a shadow.
            r->mesh = meshes[made % 8];
            if (made % 40 == 0)
                r->material = glass;
            else
                r->SetMaterialColor({0.8f, rnd.Range(0.0f, 1.0f), 0.6f});
            if (made % 10 == 0) o->AddComponent<engine::BlobShadow>();
            ++made;
        }
        // The follow camera: 11 up and 9 back from the player, looking down at it.
        auto* cam = world->CreateGameObject("Camera");
        cam->transform().SetPosition({0, 11, -9});
        cam->transform().LookAt({0, 0, 2});
        camera = cam->AddComponent<engine::Camera>();
        camera->fieldOfView = 50;
    }
    // The whole town in view (the intro flight's opening shot).
    void WideView() {
        camera->transform().SetPosition({0, 45, -45});
        camera->transform().LookAt({0, 0, 0});
        camera->fieldOfView = 60;
    }
    // screen and render are declared after world and so die before it. The links between them are
    // cut here, while all three still exist.
    ~Stage() {
        render.SetBackend(nullptr);
        render.Detach();
        world->SetService<engine::Screen>(nullptr);
    }
};

// Argument 0: the follow camera; 1: the whole town in view.
void BuildFrame(benchmark::State& state) {
    Stage stage;
    if (state.range(0)) stage.WideView();
    // Lives outside the loop, so one list is passed to every iteration and the last frame can be
    // read for the counters.
    engine::FrameList frame;
    for (auto _ : state) {
        engine::BuildFrame(stage.render, *stage.camera, frame);
        benchmark::DoNotOptimize(frame.instances.data());
    }
    state.counters["batches"] = static_cast<double>(frame.batches.size());
    state.counters["drawn"] = static_cast<double>(frame.instances.size());
    state.counters["culled"] = frame.culled;
}
BENCHMARK(BuildFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BuildAndSubmitFrame(benchmark::State& state) {
    // A driver named in the environment wins; otherwise the offscreen one is asked for, which
    // needs no display.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    engine::GlApi gl;
    std::string err;
    // Loading comes second because the function pointers are looked up with a current context,
    // which SDL_GL_CreateContext provides.
    if (!context || !gl.Load([](const char* n) { return SDL_GL_GetProcAddress(n); }, err)) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    {
        // The inner block ends before the context is deleted, so the renderer and stage are
        // destroyed while it still exists.
        Stage stage;
        // Matches the 540 by 960 window. All three values are half of the default 1080, 1920, 400.
        stage.screen = {540, 960, 200};
        if (state.range(0)) stage.WideView();
        engine::GlRenderer renderer(gl, stage.world->log());
        if (!renderer.Init(err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        stage.render.SetBackend(&renderer);
        engine::FrameStats stats;
        for (auto _ : state) {
            // Only this call is timed. Waiting for the GPU after each frame also keeps its
            // unfinished work from slowing the next timed draw.
            stage.render.Draw();
            state.PauseTiming();
            gl.Finish(); // the GPU's own work is not the CPU's cost
            stats = stage.render.lastStats();
            state.ResumeTiming();
        }
        state.counters["drawCalls"] = stats.drawCalls;
        state.counters["triangles"] = static_cast<double>(stats.triangles);
        state.counters["instances"] = stats.instances;
        // The renderer is declared after stage and dies first, so the render world must let go of
        // it here.
        stage.render.SetBackend(nullptr);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BuildAndSubmitFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
