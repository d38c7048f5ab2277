/*
 * Averages frame times over short windows and draws the result as a text panel. Count feeds the
 * figures that Text formats and Build lays out; the rates stay 0 until the first window is full,
 * while the draw figures are those of the latest frame.
 */
#include "engine/platform/stats_overlay.h"

#include "engine/render/render_world.h"
#include "engine/render/sprite_list.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cstdio>

namespace engine {

void StatsOverlay::Count(double seconds, const FrameStats& stats) {
    last_ = stats;
    windowSeconds_ += seconds;
    windowFrames_++;
    // Figures over half a second, so that they can be read.
    if (windowSeconds_ >= 0.5) {
        // 16 frames of 31.25 ms fill the half second and give 32 fps. The frame count is at least
        // 1 here, so neither division meets a zero.
        fps_ = windowFrames_ / windowSeconds_;
        frameMs_ = 1000.0 * windowSeconds_ / windowFrames_;
        windowSeconds_ = 0;
        windowFrames_ = 0;
    }
}

std::string StatsOverlay::Text() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.0f fps  %.1f ms\n%d draw calls  %lld triangles\nCPU %.2f ms", fps_,
                  frameMs_, last_.drawCalls, last_.triangles, last_.cpuMs);
    return buf;
}

void StatsOverlay::Build(UiSystem& ui, RenderWorld& rw, SpriteList& out, float screenHeight) const {
    // Cleared even when hidden, so that no old panel stays in the list.
    out.Clear();
    if (!visible) return;
    // A height of 1280 gives about 21.3 pixels, while 720 would give 12 and is raised to 14.
    float px = std::max(14.0f, screenHeight / 60.0f);
    const AtlasRect& w = rw.atlas().white();
    float top = screenHeight - 8, left = 8, width = px * 16, height = px * 3.9f;
    Color back(0, 0, 0, 0.6f);
    // All four corners share one white texel, so the quad shows the plain back colour.
    SpriteVertex q[4] = {MakeSpriteVertex({left, top - height}, w.u0, w.v0, back),
                         MakeSpriteVertex({left + width, top - height}, w.u0, w.v0, back),
                         MakeSpriteVertex({left + width, top}, w.u0, w.v0, back),
                         MakeSpriteVertex({left, top}, w.u0, w.v0, back)};
    out.AddQuad({SpriteTexture::Kind::AtlasPage, w.page}, q);
    ui.AddScreenText(rw, out, Text(), {left + px * 0.4f, top - px * 0.3f}, px, Color(1, 1, 0.85f));
}

} // namespace engine
