// The baseline of the window figures: a bare SDL2 + OpenGL program with the game's window (720×1280,
// the same context attributes) that only clears and swaps, held to 60 frames a second by the clock, with
// a fence on the frame before (so that it queues no more frames than the game may). Whatever memory
// and processor time SDL, the GL driver and its threads take for a window show up here; the game's own
// cost is what it takes above this.
//
//   bench_window_bare SECONDS     (prints one JSON line: frames, seconds)
#include <GL/glcorearb.h>
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr double kFrameSeconds = 1.0 / 60;
constexpr GLuint64 kFenceWaitNs = 1'000'000'000;
} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: bench_window_bare SECONDS\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_window_bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bench_window_bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    auto clearColor = reinterpret_cast<PFNGLCLEARCOLORPROC>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<PFNGLCLEARPROC>(SDL_GL_GetProcAddress("glClear"));
    auto fenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
    auto clientWaitSync =
        reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
    auto deleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
    if (!clearColor || !clear || !fenceSync || !clientWaitSync || !deleteSync) {
        std::fprintf(stderr, "bench_window_bare: the GL driver lacks a function\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto due = start;
    long long frames = 0;
    GLsync last = nullptr;
    for (bool quit = false; !quit;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            quit = quit || e.type == SDL_QUIT;
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (t >= seconds) break;
        clearColor(0.5f + 0.5f * static_cast<float>(frames % 60) / 60, 0.4f, 0.3f, 1);
        clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        GLsync fence = fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (last) {
            clientWaitSync(last, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWaitNs);
            deleteSync(last);
        }
        last = fence;
        frames++;
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
        if (due < Clock::now()) due = Clock::now();
        std::this_thread::sleep_until(due);
    }
    if (last) deleteSync(last);
    std::printf("{\"frames\":%lld,\"seconds\":%.3f}\n", frames,
                std::chrono::duration<double>(Clock::now() - start).count());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
