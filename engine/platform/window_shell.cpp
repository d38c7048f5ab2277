#include "engine/platform/window_shell.h"

#include "engine/core/world.h"
#include "engine/input/sdl_key_pad.h"
#include "engine/input/sdl_touch.h"
#include "engine/platform/browser.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/run_limit.h"
#include "engine/platform/shell_facilities.h"
#include "engine/platform/software_raster.h"
#include "engine/platform/stats_overlay.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/png.h"

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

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

// The frame time of the first frame, of screenshot and benchmark runs, and of a window whose display
// says nothing of its refresh.
constexpr double kFrameSeconds = 1.0 / 60.0;
// How long the shell waits for the driver to finish the frame before last before it goes on anyway.
constexpr GLuint64 kFenceWaitNs = 1'000'000'000;

double DisplayHz(SDL_Window* window) {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window, &mode) != 0) return 0;
    return mode.refresh_rate;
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
    FramePacer pacer{0, false};
    RunLimit limit{RunOptions{}, 0, -1};
    std::function<bool()> stop; // the caller's own end of the run, asked after every frame
    std::function<std::optional<float>(ShellFacilities&)> frameSource; // a replay's frame times
    double fixedDt = 0;         // the frame time every frame steps; 0: the real time between frames
    GLsync lastFence = nullptr; // set when the last frame was swapped
    bool paused = false;
    bool quit = false;
    bool ended = false; // the run went as far as its options asked
    bool fullscreen = false;
    long long frames = 0;
    double last = 0;                     // when the last frame started
    std::vector<std::string> pageScenes; // the scenes last told to the page's console
    int exitCode = 0;

    ~Impl() {
        if (InBrowser() && sdlStarted) SDL_DelEventWatch(&WatchPage, this);
        if (lastFence) gl.DeleteSync(lastFence);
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
            facilities->keyPad.ReleaseAll();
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
                              {static_cast<float>(s.width), static_cast<float>(s.height)}, Now()) ||
            FeedSdlKeyPadEvent(facilities->keyPad, e))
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
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                pacer = FramePacer(DisplayHz(window), vsync && !options.fixedStep);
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

    // The platform's events of this pass: input, focus, size, closing. While paused it first waits a
    // little for one (no frame runs then; a page is called again on its next animation frame instead).
    void PumpEvents() {
        SDL_Event e;
        if (paused && !InBrowser() && SDL_WaitEventTimeout(&e, 100)) Handle(e);
        while (SDL_PollEvent(&e))
            Handle(e);
    }

    // The game time the frame starting at start steps: a fixed frame time where one is asked for,
    // otherwise the real time since the last frame started (the world caps a long one).
    double FrameTime(double start) {
        const double dt = frames == 0 ? kFrameSeconds : start - last;
        last = start;
        return fixedDt > 0 ? fixedDt : dt;
    }

    // Shows the frame, then keeps the window from running ahead of the screen: it waits for the driver
    // to finish the frame before last (so at most one finished frame waits while the next is made), then
    // out the rest of the display's period where the swap did not wait for it.
    void Present() {
        SDL_GL_SwapWindow(window);
        // Benchmarks draw as fast as the machine goes; a page draws in the browser's animation frames.
        if (options.fixedStep || InBrowser()) return;
        GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (lastFence) {
            if (gl.ClientWaitSync(lastFence, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWaitNs) == GL_TIMEOUT_EXPIRED)
                world->log().Warning("the graphics driver took over a second for a frame");
            gl.DeleteSync(lastFence);
        }
        lastFence = fence;
        const double wait = pacer.AfterSwap(Now());
        if (pacer.justStartedPacing())
            world->log().Info(Cat("the swap does not wait for the display: frames held to ",
                                  static_cast<int>(1.0 / pacer.period() + 0.5), " a second"));
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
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
    // Before SDL loads the GL driver, which reads it once.
    const std::optional<std::string> rasterThreads =
        InBrowser() ? std::nullopt : ChooseSoftwareRasterThreads();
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
    if (rasterThreads && IsSoftwareRasteriser(reinterpret_cast<const char*>(m.gl.GetString(GL_RENDERER))))
        world.log().Info(*rasterThreads);
    m.renderer = std::make_unique<GlRenderer>(m.gl, world.log());
    if (!m.renderer->Init(err)) return false;
    // Follow the display's refresh: adaptive where the driver has it, plain vsync otherwise; the pacer
    // checks that the swap really waits. In a browser every frame is an animation frame of the page.
    m.vsync = InBrowser() || SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    if (shell.fixedStep) SDL_GL_SetSwapInterval(0);
    m.pacer = FramePacer(DisplayHz(m.window), m.vsync && !shell.fixedStep);
    // A screenshot run steps a fixed frame time, so that the picture is the same every run; so does a
    // run given --dt, so that it replays.
    const bool fixed = !shell.screenshot.empty() || shell.fixedStep;
    m.fixedDt = fixed ? kFrameSeconds : run.dtGiven ? run.dt : 0;
    m.limit = RunLimit(run, m.fixedDt, -1);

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

double WindowShell::displayPeriod() const {
    return impl_->pacer.period();
}

double WindowShell::runSeconds() const {
    return impl_->limit.seconds();
}

int WindowShell::Run(std::function<bool()> stop, std::function<int(int)> ended) {
    impl_->stop = std::move(stop);
    // In a browser this hands the frames to the page and leaves main's stack as it stands; the end of
    // the run comes after the last frame there too, then the page shows the exit code.
    RunEachBrowserFrame(
        [this] {
            bool go = Frame();
            if (InBrowser()) impl_->TellPageScenes();
            return go;
        },
        [this, ended = std::move(ended)] {
            if (ended) impl_->exitCode = ended(impl_->exitCode);
            ShowExitOnPage(impl_->exitCode);
        });
    return impl_->exitCode;
}

bool WindowShell::Frame() {
    Impl& m = *impl_;
    if (!m.window || !m.facilities) {
        m.exitCode = 1;
        return false;
    }
    if (m.ended || m.limit.Empty()) return false;
    m.PumpEvents();
    if (m.quit) return false;
    if (m.paused) {
        m.last = Now();
        return true;
    }
    const double start = Now();
    m.pacer.FrameStarts(start);
    double dt = 0;
    if (m.frameSource) {
        std::optional<float> t = m.frameSource(*m.facilities);
        if (!t) {
            m.ended = true;
            return false;
        }
        dt = *t;
    } else {
        dt = m.FrameTime(start);
    }
    m.world->Step(static_cast<float>(dt));
    m.frames++;
    // Counted at once, so that the run's clock has this frame even when a screenshot ends the run here.
    const bool reachedLimit = m.limit.Count(m.world->unscaledDeltaTime(), m.stop);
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
    m.Present();
    if (reachedLimit) {
        m.ended = true;
        return false;
    }
    return true;
}

void WindowShell::SetFrameSource(std::function<std::optional<float>(ShellFacilities&)> source) {
    impl_->frameSource = std::move(source);
}

ShellFacilities* WindowShell::facilities() {
    return impl_->facilities.get();
}

} // namespace engine
