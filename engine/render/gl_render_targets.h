#pragma once
// The GPU side of render textures: where each one lives and how it is drawn into.
//
// Small ones (the rivals' live portraits) share sheets: a row of cells in one texture. Views drawn one
// after another into one sheet reach the driver as one batch of work, and a software rasteriser pays its
// fixed cost per batch (waking all its threads, binning, a fence) once for them all instead of once per
// view. Larger ones keep a texture of their own, as big as they are, since their pixels are their cost.
// Sheets of one size share one depth buffer: each view clears its own cell as it is drawn.
//
// The driver is handed at most kInFlight batches of render textures that it may not have finished: a
// software rasteriser keeps a buffer for every batch it has been given and not finished, and keeps the
// buffers it once needed (the skin portraits all drawn in one frame would otherwise cost it a buffer each
// for the rest of the run).
#include "engine/render/gl_api.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace engine {

class Log;

class GlRenderTargets {
public:
    // Render textures at most this many pixels wide and high share sheets this wide.
    static constexpr int kSmallTarget = 128;
    static constexpr int kSheetWidth = 512;
    static constexpr size_t kInFlight = 2;

    // Where a render texture lives: its sheet's texture, and its cell's left edge and size in pixels.
    struct Place {
        unsigned texture = 0;
        int x = 0, width = 0, height = 0;
        int sheetWidth = 0;
    };

    GlRenderTargets(const GlApi& gl, Log& log) : gl_(gl), log_(log) {}
    ~GlRenderTargets() { DeleteAll(); }
    GlRenderTargets(const GlRenderTargets&) = delete;
    GlRenderTargets& operator=(const GlRenderTargets&) = delete;

    // Binds render texture id (width × height pixels) for drawing: the viewport and the scissor on its
    // cell. Its place in a sheet is found when it is first drawn (again when its size changes).
    const Place& Bind(int id, int width, int height);
    // Binds the screen (width × height pixels) for drawing; a sheet drawn into since it was bound goes to
    // the driver as one batch.
    void BindScreen(int width, int height);
    // Where render texture id lives; null until it has been drawn.
    const Place* Find(int id) const;
    // Render texture id's pixels (empty when it has not been drawn yet), bottom row first, RGBA.
    std::vector<uint8_t> Read(int id, int& width, int& height);
    // Lets render texture id's picture go: its texture, or its sheet once no picture is left in it, and the
    // depth buffer of its size once no sheet of that size is left. It reads as not drawn until it is drawn
    // again. False when there was none.
    bool Release(int id);
    // Batches of render textures handed to the driver and maybe not finished yet.
    size_t inFlight() const { return fences_.size(); }
    // Batches of render textures handed to the driver so far.
    long long batches() const { return batches_; }
    void DeleteAll();

private:
    struct Sheet {
        unsigned fbo = 0, color = 0;
        int cellWidth = 0, height = 0, cells = 1, used = 0;
        int live = 0; // cells holding a render texture
    };
    // A depth buffer shared by the sheets of one size.
    struct Depth {
        unsigned buffer = 0;
        int width = 0, height = 0;
    };
    struct Target {
        int sheet = -1;
        Place place;
    };
    // A sheet with a free cell of this size (made when there is none).
    int SheetWithRoom(int width, int height);
    // Gives a sheet its texture for cells of width × height and attaches the depth buffer of its size.
    void Allocate(Sheet& sheet, int cellWidth, int height, int cells);
    unsigned DepthFor(int width, int height);
    // Hands the sheet bound for drawing to the driver, holding the batches in flight to kInFlight.
    void LeaveSheet();

    const GlApi& gl_;
    Log& log_;
    std::vector<Target> targets_; // by render texture id
    std::vector<Sheet> sheets_;
    std::vector<Depth> depths_;
    std::deque<GLsync> fences_; // one per batch of render textures maybe not finished yet
    int bound_ = -1;            // the sheet bound for drawing, or -1 (the screen)
    long long batches_ = 0;
};

} // namespace engine
