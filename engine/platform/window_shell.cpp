#include "engine/platform/window_shell.h"

#include "engine/core/world.h"
#include "engine/input/sdl_touch.h"
#include "engine/platform/browser.h"
#include "engine/platform/shell_facilities.h"
#include "engine/platform/stats_overlay.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/png.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
void* LookupGl(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

bool HasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}
} // namespace

struct WindowShell::Impl {
    World* world = nullptr;
    ShellOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    GlApi gl;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<ShellFacilities> facilities;
    StatsOverlay overlay;
    SpriteList overlayList;
    bool vsync = false;
    bool paused = false;
    bool quit = false;
    bool fullscreen = false;
    long long frames = 0;
    double last = 0;                     // when the last frame started
    std::vector<std::string> pageScenes; // the scenes last told to the page's console
    int exitCode = 0;

    ~Impl() {
        if (InBrowser() && sdlStarted) SDL_DelEventWatch(&WatchPage, this);
        if (facilities) {
            facilities->render.SetBackend(nullptr);
            facilities->Detach();
        }
        renderer.reset(); // needs the context
        facilities.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (sdlStarted) SDL_Quit();
    }

    bool CreateContext(bool es) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        if (window) SDL_DestroyWindow(window);
        window = SDL_CreateWindow("Haul Town", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                  kDefaultHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return false;
        context = SDL_GL_CreateContext(window);
        if (!context) return false;
        gl.es = es;
        return true;
    }

    void UpdateScreen() {
        int w = 0, h = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        SDL_GetWindowSize(window, &ww, &wh);
        float ddpi = 0;
        int display = SDL_GetWindowDisplayIndex(window);
        if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) ddpi = 0;
        // The display's density is per window unit; the drawable may have more pixels than units.
        float ratio = ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f;
        Screen& s = facilities->screen;
        s.width = w > 0 ? w : kDefaultWidth;
        s.height = h > 0 ? h : kDefaultHeight;
        s.dpi = ddpi > 0 ? ddpi * ratio : 0;
        facilities->touch.SetDpi(UsableDpi(s.dpi, s.height));
    }

    // A hidden page gets no animation frames: pause (and hold the sound) as the page hides, not at the
    // next frame, which comes only once it shows again.
    static int WatchPage(void* self, SDL_Event* e) {
        if (e->type == SDL_WINDOWEVENT &&
            (e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_SHOWN))
            static_cast<Impl*>(self)->Pause(PageHidden());
        return 1;
    }

    void Pause(bool p) {
        // A screenshot run goes on in the background: it must finish by itself.
        if (!options.screenshot.empty() || options.fixedStep || p == paused) return;
        paused = p;
        if (p) {
            facilities->audio.PauseAll();
            facilities->touch.CancelAll();
            world->log().Info("paused");
        } else {
            facilities->audio.ResumeAll();
            last = Now(); // the time spent paused is no frame time
            world->log().Info("resumed");
        }
    }

    void Handle(const SDL_Event& e) {
        Screen& s = facilities->screen;
        if (FeedSdlTouchEvent(facilities->touch, e,
                              {static_cast<float>(s.width), static_cast<float>(s.height)}, Now()))
            return;
        switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            Pause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Pause(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                Pause(true);
                break;
            case SDL_WINDOWEVENT_HIDDEN:
                if (!InBrowser()) Pause(true); // a page follows its visibility as it changes (WatchPage)
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                Pause(false);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                UpdateScreen();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                quit = true;
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F3)
                overlay.visible = !overlay.visible;
            else if (e.key.keysym.sym == SDLK_F11 ||
                     (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                UpdateScreen();
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            facilities->vibration.ControllerAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            facilities->vibration.ControllerRemoved(e.cdevice.which);
            break;
        default:
            break;
        }
    }

    // The page's console tells each change of the loaded scenes with the time since the page began
    // loading ("Game, Stage0" is the main screen).
    void TellPageScenes() {
        std::vector<std::string> now = world->loadedSceneNames();
        if (now == pageScenes) return;
        pageScenes = std::move(now);
        std::string names;
        for (const std::string& n : pageScenes)
            names += (names.empty() ? "" : ", ") + n;
        world->log().Info(
            Cat("page: scenes ", names, " after ", static_cast<long long>(PageMilliseconds()), " ms"));
    }

    bool WriteScreenshot() {
        int w = 0, h = 0;
        std::vector<uint8_t> px = renderer->ReadScreen(w, h);
        std::string err;
        if (!WritePng(options.screenshot, w, h, px, err)) {
            world->log().Error("screenshot: " + err);
            return false;
        }
        world->log().Info(Cat("screenshot of frame ", frames, " written to ", options.screenshot));
        return true;
    }
};

WindowShell::WindowShell() : impl_(std::make_unique<Impl>()) {}
WindowShell::~WindowShell() = default;

bool WindowShell::Open(World& world, const RunOptions& run, const ShellOptions& shell, std::string& err) {
    (void)run;
    Impl& m = *impl_;
    m.world = &world;
    m.options = shell;
    const bool askedDriver = HasEnv("SDL_VIDEODRIVER");
    const bool haveDisplay = InBrowser() || HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY");
    if (!askedDriver && !haveDisplay) {
        if (shell.screenshot.empty()) {
            err = "no display found (DISPLAY is not set); run with --headless to play without a window";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen"); // a screenshot needs no screen
    }
    ConfigureSdlTouchHints();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err = Cat("no display: ", SDL_GetError(), "; run with --headless to play without a window");
        return false;
    }
    m.sdlStarted = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        world.log().Info(Cat("no game controllers (", SDL_GetError(), "); vibration does nothing"));
    if (!m.CreateContext(false) && !m.CreateContext(true)) {
        err = Cat("no OpenGL 3.3 or OpenGL ES 3.0 context: ", SDL_GetError());
        return false;
    }
    std::string missing;
    if (!m.gl.Load(&LookupGl, missing)) {
        err = "the OpenGL driver lacks " + missing;
        return false;
    }
    world.log().Info(Cat("video: ", SDL_GetCurrentVideoDriver(), ", ",
                         reinterpret_cast<const char*>(m.gl.GetString(GL_VERSION)), " on ",
                         reinterpret_cast<const char*>(m.gl.GetString(GL_RENDERER))));
    m.renderer = std::make_unique<GlRenderer>(m.gl, world.log());
    if (!m.renderer->Init(err)) return false;
    // Follow the display's refresh: adaptive where the driver has it, plain vsync otherwise.
    // In a browser every frame is an animation frame of the page: always with the display.
    m.vsync = InBrowser() || SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    if (shell.fixedStep) SDL_GL_SetSwapInterval(0);

    m.facilities = std::make_unique<ShellFacilities>(world.log());
    m.facilities->Attach(world);
    m.facilities->render.SetBackend(m.renderer.get());
    m.UpdateScreen();
    m.facilities->audio.Open();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        m.facilities->vibration.ControllerAdded(i);
    if (InBrowser()) SDL_AddEventWatch(&Impl::WatchPage, &m);
    return true;
}

bool WindowShell::paused() const {
    return impl_->paused;
}
long long WindowShell::frames() const {
    return impl_->frames;
}

int WindowShell::Run() {
    // In a browser this hands the frames to the page and does not return; the page shows the exit code.
    RunEachBrowserFrame(
        [this] {
            bool go = Frame();
            impl_->TellPageScenes();
            return go;
        },
        [this] { ShowExitOnPage(impl_->exitCode); });
    return impl_->exitCode;
}

bool WindowShell::Frame() {
    Impl& m = *impl_;
    if (!m.window || !m.facilities) {
        m.exitCode = 1;
        return false;
    }
    const double kFrame = 1.0 / 60.0;
    SDL_Event e;
    if (m.paused) {
        // Nothing runs while paused; wake for the next event (a page is called again on its next
        // animation frame instead). No frame time passes meanwhile.
        if (!InBrowser() && SDL_WaitEventTimeout(&e, 100)) m.Handle(e);
        m.last = Now();
    }
    while (SDL_PollEvent(&e))
        m.Handle(e);
    if (m.quit) return false;
    if (m.paused) {
        m.last = Now();
        return true;
    }
    double start = Now();
    double dt = m.frames == 0 ? kFrame : start - m.last;
    m.last = start;
    // A screenshot run steps a fixed frame time, so that the picture is the same every run.
    const bool fixed = !m.options.screenshot.empty() || m.options.fixedStep;
    m.world->Step(static_cast<float>(fixed ? kFrame : dt));
    m.frames++;
    m.overlay.Count(dt, m.facilities->render.lastStats());
    if (m.overlay.visible) {
        m.overlay.Build(m.facilities->ui, m.facilities->render, m.overlayList,
                        static_cast<float>(m.facilities->screen.height));
        m.renderer->DrawSprites(m.facilities->render, m.overlayList);
    }
    if (!m.options.screenshot.empty() && m.frames >= m.options.atFrame) {
        m.exitCode = m.WriteScreenshot() ? 0 : 1;
        return false;
    }
    SDL_GL_SwapWindow(m.window);
    if (!m.vsync && !m.options.fixedStep) {
        // No vsync (offscreen, some drivers): hold the frame to a sixtieth of a second.
        double spent = Now() - start;
        if (spent < kFrame) SDL_Delay(static_cast<Uint32>((kFrame - spent) * 1000));
    }
    return true;
}

} // namespace engine
