// skin_sheet: draws templates (the skin models by default) from a few angles into one PNG contact sheet,
// each view in its own tile, so that a person can look at every model at once and at the size a phone
// shows it. Runs on SDL's offscreen video driver when no display is asked for.
//
//   skin_sheet OUT.png [--tile PX] [--angles A,B,..] [--pitch DEG] [--truck] [--pose idle|run|carry]
//              [--content DIR] [TEMPLATE..]
//
// Rows are the templates (default: every content/templates/skins/*.json, characters first), columns the
// angles: degrees round the model, 0 = seen from the front (+z), 90 = from its right (+x) side. --truck sets
// each car model on the truck it dresses in a stage (bed, a few boxes, the bay), as the player sees it;
// --pose shows the characters mid-run or carrying a stack (arms forward) instead of standing.
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/shell_facilities.h"
#include "engine/render/camera.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "game/register.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string out;
    std::string content = HT_CONTENT_DIR;
    int tile = 192;                               // pixels per view
    std::vector<float> angles = {30, 0, 90, 200}; // degrees round the model
    float pitch = 25;                             // degrees the views look down
    bool truck = false;
    std::string pose = "idle";
    std::vector<std::string> templates;
};

constexpr float kSpacing = 60;     // units between the models, so that no view sees a neighbour
constexpr float kFieldOfView = 30; // degrees, as the popup's turntable and the portraits
constexpr int kSettleFrames = 20;  // frames the animation plays before the picture (idle pose)

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--tile")
            o.tile = std::clamp(std::atoi(next().c_str()), 32, 1024);
        else if (a == "--pitch")
            o.pitch = std::clamp(static_cast<float>(std::atof(next().c_str())), -10.0f, 89.0f);
        else if (a == "--truck")
            o.truck = true;
        else if (a == "--pose")
            o.pose = next();
        else if (a == "--content")
            o.content = next();
        else if (a == "--angles") {
            o.angles.clear();
            std::string list = next();
            for (size_t p = 0; p <= list.size();) {
                size_t q = list.find(',', p);
                if (q == std::string::npos) q = list.size();
                if (q > p) o.angles.push_back(static_cast<float>(std::atof(list.substr(p, q - p).c_str())));
                p = q + 1;
            }
        } else if (a.starts_with("--")) {
            std::fprintf(stderr, "skin_sheet: unknown option %s\n", a.c_str());
            return false;
        } else if (o.out.empty())
            o.out = a;
        else
            o.templates.push_back(a);
    }
    if (o.pose != "idle" && o.pose != "run" && o.pose != "carry") {
        std::fprintf(stderr, "skin_sheet: --pose is idle, run or carry\n");
        return false;
    }
    if (o.out.empty() || o.angles.empty()) {
        std::fprintf(stderr, "usage: skin_sheet OUT.png [--tile PX] [--angles A,B] [--pitch DEG] [--truck] "
                             "[--content DIR] [TEMPLATE...]\n");
        return false;
    }
    if (o.templates.empty()) {
        std::vector<std::string> chars, cars;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(o.content + "/templates/skins", ec))
            if (e.path().extension() == ".json")
                (e.path().stem().string().starts_with("car_") ? cars : chars)
                    .push_back("skins/" + e.path().stem().string());
        std::sort(chars.begin(), chars.end());
        std::sort(cars.begin(), cars.end());
        o.templates = chars;
        o.templates.insert(o.templates.end(), cars.begin(), cars.end());
    }
    return !o.templates.empty();
}

// The scene: a sun, and per template one copy standing on a patch of pavement, far from the others.
std::string SceneText(const Options& o) {
    using nlohmann::json;
    json objects = json::array();
    objects.push_back({{"name", "Sun"}, {"rotation", {50, -30, 0}}, {"components", {{{"type", "Light"}}}}});
    for (size_t i = 0; i < o.templates.size(); ++i) {
        const float x = kSpacing * static_cast<float>(i);
        const bool car = o.templates[i].find("car_") != std::string::npos ||
                         o.templates[i].find("trucks/") != std::string::npos;
        objects.push_back(
            {{"name", "Ground" + std::to_string(i)},
             {"position", {x, -0.05, 0}},
             {"scale", {24, 0.1, 24}},
             {"components", {{{"type", "MeshRenderer"}, {"mesh", "cube"}, {"color", "#C9C3B8"}}}}});
        objects.push_back(
            {{"name", "Model" + std::to_string(i)}, {"template", o.templates[i]}, {"position", {x, 0, 0}}});
        if (o.truck && car) {
            objects.push_back({{"name", "Truck" + std::to_string(i)},
                               {"template", "trucks/Truck"},
                               {"position", {x, 0, 0}}});
            const char* boxes[] = {"pool/Box_High", "pool/Box_Mid", "pool/Box_Low"};
            float y = 0.9f;
            for (const char* b : boxes) {
                objects.push_back(
                    {{"name", "Box" + std::to_string(i) + b}, {"template", b}, {"position", {x, y, -0.6}}});
                y += 0.55f;
            }
        }
        for (size_t a = 0; a < o.angles.size(); ++a)
            objects.push_back({{"name", "Cam" + std::to_string(i) + "_" + std::to_string(a)},
                               {"position", {x, 50, 0}},
                               {"components",
                                {{{"type", "Camera"},
                                  {"targetTexture", "tile" + std::to_string(i) + "_" + std::to_string(a)},
                                  {"targetWidth", o.tile},
                                  {"targetHeight", o.tile},
                                  {"fieldOfView", kFieldOfView},
                                  {"nearClipPlane", 0.3},
                                  {"farClipPlane", 200}}}}});
    }
    return json{{"name", "SkinSheet"}, {"objects", objects}}.dump();
}

// Points every view of a model at it, far enough that its bounds fill most of the tile; false when a
// model draws nothing.
bool FrameCameras(engine::World& world, const Options& o) {
    bool all = true;
    const float kPi = 3.14159265f;
    for (size_t i = 0; i < o.templates.size(); ++i) {
        engine::GameObject* model = world.Find("Model" + std::to_string(i));
        if (!model) continue;
        std::vector<engine::GameObject*> parts = {model};
        if (engine::GameObject* t = world.Find("Truck" + std::to_string(i))) parts.push_back(t);
        engine::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (engine::GameObject* p : parts)
            for (engine::Renderer* r : p->GetComponentsInChildren<engine::Renderer>()) {
                engine::Bounds b = r->bounds();
                lo = engine::Vector3::Min(lo, b.min());
                hi = engine::Vector3::Max(hi, b.max());
            }
        if (lo.x > hi.x) {
            std::fprintf(stderr, "skin_sheet: %s draws nothing\n", o.templates[i].c_str());
            all = false;
            continue;
        }
        const engine::Vector3 centre = (lo + hi) * 0.5f;
        const float radius = (hi - lo).magnitude() * 0.5f;
        const float distance = radius / std::sin(kFieldOfView * 0.5f * kPi / 180) * 0.92f;
        for (size_t a = 0; a < o.angles.size(); ++a) {
            engine::GameObject* cam = world.Find("Cam" + std::to_string(i) + "_" + std::to_string(a));
            if (!cam) continue;
            const float yaw = o.angles[a] * kPi / 180, pitch = o.pitch * kPi / 180;
            const engine::Vector3 dir{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                      std::cos(yaw) * std::cos(pitch)};
            cam->transform().SetPosition(centre + dir * distance);
            cam->transform().LookAt(centre);
        }
    }
    return all;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return 2;
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "skin_sheet: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("skin_sheet", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "skin_sheet: no OpenGL 3.3 context: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        engine::GlApi gl;
        std::string missing, err;
        if (!gl.Load([](const char* n) { return SDL_GL_GetProcAddress(n); }, missing)) {
            std::fprintf(stderr, "skin_sheet: OpenGL lacks %s\n", missing.c_str());
            return 1;
        }
        engine::TypeRegistry registry;
        game::RegisterAllTypes(registry);
        engine::World world(registry, 1);
        world.SetContentDir(o.content);
        engine::ShellFacilities facilities(world.log());
        facilities.screen.width = facilities.screen.height = 64;
        facilities.Attach(world);
        engine::PhysicsWorld physics(world);
        engine::GlRenderer renderer(gl, world.log());
        if (!renderer.Init(err)) {
            std::fprintf(stderr, "skin_sheet: %s\n", err.c_str());
            return 1;
        }
        facilities.render.SetBackend(&renderer);
        if (!world.LoadSceneFromText("SkinSheet", SceneText(o), engine::LoadSceneMode::Single,
                                     "skin_sheet")) {
            std::fprintf(stderr, "skin_sheet: the models could not be set up\n");
            return 1;
        }
        world.Step(1.0f / 60);
        if (!FrameCameras(world, o)) status = 1;
        for (engine::Animator* a : world.FindObjectsOfType<engine::Animator>()) {
            a->SetFloat("Speed", o.pose == "idle" ? 0.0f : 1.0f);
            a->SetInteger("Stack", o.pose == "carry" ? 3 : 0);
        }
        for (int f = 0; f < kSettleFrames; ++f)
            world.Step(1.0f / 60);

        const int cols = static_cast<int>(o.angles.size()), rows = static_cast<int>(o.templates.size());
        const int w = cols * o.tile, h = rows * o.tile;
        std::vector<uint8_t> sheet(static_cast<size_t>(w) * h * 4, 255);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                int tw = 0, th = 0;
                const int id =
                    facilities.render.RenderTextureId("tile" + std::to_string(r) + "_" + std::to_string(c));
                std::vector<uint8_t> px = renderer.ReadRenderTexture(id, tw, th);
                if (tw != o.tile || th != o.tile) continue;
                // Both are bottom row first; the first template goes at the top.
                const int y0 = (rows - 1 - r) * o.tile, x0 = c * o.tile;
                for (int y = 0; y < th; ++y)
                    std::copy_n(&px[static_cast<size_t>(y) * tw * 4], static_cast<size_t>(tw) * 4,
                                &sheet[(static_cast<size_t>(y0 + y) * w + x0) * 4]);
            }
        for (int r = 0; r < rows; ++r)
            std::printf("row %d: %s\n", r + 1, o.templates[static_cast<size_t>(r)].c_str());
        if (!engine::WritePng(o.out, w, h, sheet, err)) {
            std::fprintf(stderr, "skin_sheet: %s\n", err.c_str());
            status = 1;
        } else if (world.log().count(engine::LogLevel::Error) > 0) {
            std::fprintf(stderr, "skin_sheet: %d errors while loading (see above)\n",
                         world.log().count(engine::LogLevel::Error));
            status = 1;
        }
        facilities.render.SetBackend(nullptr);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
