/*
 * Packs render textures into sheets and tracks which sheet is bound, so that consecutive views of
 * one sheet count as a single batch. Bind finds or makes a picture's place and points the viewport
 * and scissor at its cell; LeaveSheet closes the batch with a fence whenever drawing moves
 * elsewhere. Bound_ ties these together: an index is the sheet being drawn into, -1 is the screen,
 * and -2 means a framebuffer was bound only to set it up, with no batch to close.
 */
#include "engine/render/gl_render_targets.h"

#include "engine/core/log.h"

#include <algorithm>

namespace engine {

namespace {
// One second. When it runs out the fence is dropped all the same, so a stalled GPU slows drawing
// down but does not hang it.
constexpr GLuint64 kFenceWaitNs = 1'000'000'000;

bool Small(int width, int height) {
    return width <= GlRenderTargets::kSmallTarget && height <= GlRenderTargets::kSmallTarget;
}
} // namespace

// The size is that of a whole sheet, so four cells of 128x128 and a single texture of 512x128
// share one buffer.
unsigned GlRenderTargets::DepthFor(int w, int h) {
    for (const Depth& d : depths_)
        if (d.width == w && d.height == h) return d.buffer;
    Depth& d = depths_.emplace_back(Depth{0, w, h});
    gl_.GenRenderbuffers(1, &d.buffer);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, d.buffer);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    return d.buffer;
}

// Also serves to resize a sheet: the names are kept and only the storage is made anew. It leaves
// the sheet's framebuffer bound, which is why callers leave the old sheet first and set bound_ to
// -2 afterwards.
void GlRenderTargets::Allocate(Sheet& s, int cellWidth, int height, int cells) {
    if (!s.fbo) {
        gl_.GenFramebuffers(1, &s.fbo);
        gl_.GenTextures(1, &s.color);
    }
    s.cellWidth = cellWidth;
    s.height = height;
    s.cells = cells;
    const int width = cellWidth * cells;
    gl_.BindTexture(GL_TEXTURE_2D, s.color);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Without this the default filter expects mipmaps, and a texture that has none would be
    // incomplete for sampling.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.color, 0);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                DepthFor(width, height));
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log_.Error(Cat("render textures of ", cellWidth, "x", height, " cannot be drawn to on this GPU"));
}

int GlRenderTargets::SheetWithRoom(int w, int h) {
    if (Small(w, h))
        for (size_t i = 0; i < sheets_.size(); ++i) {
            const Sheet& s = sheets_[i];
            if (s.cellWidth == w && s.height == h && s.cells > 1 && s.used < s.cells)
                return static_cast<int>(i);
        }
    LeaveSheet(); // making a sheet binds its framebuffer
    // Slots of released sheets are used again, so the sheet indices held by other targets stay
    // valid.
    auto free = std::find_if(sheets_.begin(), sheets_.end(), [](const Sheet& s) { return !s.fbo; });
    const size_t i = free != sheets_.end() ? static_cast<size_t>(free - sheets_.begin()) : sheets_.size();
    if (i == sheets_.size()) sheets_.emplace_back();
    // Cells are as many as fit: 128 pixels wide gives 4, and 100 gives 5 in a sheet 500 wide.
    Allocate(sheets_[i], w, h, Small(w, h) ? kSheetWidth / w : 1);
    bound_ = -2;
    return static_cast<int>(i);
}

// The returned reference holds until targets_ grows, which a later Bind with a higher id may
// cause.
const GlRenderTargets::Place& GlRenderTargets::Bind(int id, int w, int h) {
    if (static_cast<int>(targets_.size()) <= id) targets_.resize(static_cast<size_t>(id) + 1);
    Target& t = targets_[static_cast<size_t>(id)];
    if (t.sheet < 0 || t.place.width != w || t.place.height != h) {
        if (t.sheet >= 0 && sheets_[static_cast<size_t>(t.sheet)].cells == 1) {
            // A texture of its own is made again at its new size; a cell left in a shared sheet stays unused.
            LeaveSheet();
            Allocate(sheets_[static_cast<size_t>(t.sheet)], w, h, 1);
            bound_ = -2;
        } else {
            t.sheet = SheetWithRoom(w, h);
        }
        Sheet& s = sheets_[static_cast<size_t>(t.sheet)];
        // Cells are handed out from left to right: with two of 128 pixels used, the next starts at
        // 256. A resized texture of its own has used equal to cells, and the remainder brings it
        // back to 0.
        t.place = {s.color, s.used % s.cells * w, w, h, s.cellWidth * s.cells};
        if (s.used < s.cells) {
            s.used++;
            s.live++;
        }
    }
    if (bound_ != t.sheet) {
        LeaveSheet();
        gl_.BindFramebuffer(GL_FRAMEBUFFER, sheets_[static_cast<size_t>(t.sheet)].fbo);
        bound_ = t.sheet;
    }
    gl_.Viewport(t.place.x, 0, w, h);
    gl_.Enable(GL_SCISSOR_TEST);
    // The scissor keeps a clear, which ignores the viewport, inside this cell.
    gl_.Scissor(t.place.x, 0, w, h);
    return t.place;
}

void GlRenderTargets::LeaveSheet() {
    if (bound_ < 0) return;
    bound_ = -1;
    batches_++;
#ifndef __EMSCRIPTEN__ // a browser cannot wait for the GPU; it queues as it sees fit
    // A timeout of 0 only asks: batches already finished are dropped from the front, oldest first.
    while (!fences_.empty() && gl_.ClientWaitSync(fences_.front(), 0, 0) != GL_TIMEOUT_EXPIRED) {
        gl_.DeleteSync(fences_.front());
        fences_.pop_front();
    }
    if (fences_.size() >= kInFlight) {
        // The flush bit makes sure the fence itself has been submitted; otherwise the wait might
        // never be answered.
        gl_.ClientWaitSync(fences_.front(), GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWaitNs);
        gl_.DeleteSync(fences_.front());
        fences_.pop_front();
    }
    fences_.push_back(gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
#endif
}

void GlRenderTargets::BindScreen(int w, int h) {
    LeaveSheet();
    // LeaveSheet returns early at -2, so the screen has to be recorded here.
    bound_ = -1;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Viewport(0, 0, w, h);
    gl_.Disable(GL_SCISSOR_TEST);
}

const GlRenderTargets::Place* GlRenderTargets::Find(int id) const {
    if (id < 0 || id >= static_cast<int>(targets_.size()) || targets_[static_cast<size_t>(id)].sheet < 0)
        return nullptr;
    return &targets_[static_cast<size_t>(id)].place;
}

std::vector<uint8_t> GlRenderTargets::Read(int id, int& w, int& h) {
    w = h = 0;
    const Place* p = Find(id);
    if (!p) return {};
    w = p->width;
    h = p->height;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    LeaveSheet();
    gl_.BindFramebuffer(GL_FRAMEBUFFER,
                        sheets_[static_cast<size_t>(targets_[static_cast<size_t>(id)].sheet)].fbo);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(p->x, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return px;
}

bool GlRenderTargets::Release(int id) {
    if (!Find(id)) return false;
    Target& t = targets_[static_cast<size_t>(id)];
    Sheet& s = sheets_[static_cast<size_t>(t.sheet)];
    t = {};
    // Other pictures still live in the sheet, so its texture stays; the freed cell is not handed
    // out again.
    if (--s.live > 0) return true;
    LeaveSheet();
    gl_.DeleteFramebuffers(1, &s.fbo);
    gl_.DeleteTextures(1, &s.color);
    const int w = s.cellWidth * s.cells, h = s.height;
    s = {};
    s.cells = 0; // never found again for a free cell
    const bool sizeInUse = std::any_of(sheets_.begin(), sheets_.end(), [&](const Sheet& o) {
        return o.fbo && o.cellWidth * o.cells == w && o.height == h;
    });
    for (auto d = depths_.begin(); !sizeInUse && d != depths_.end(); ++d)
        if (d->width == w && d->height == h) {
            gl_.DeleteRenderbuffers(1, &d->buffer);
            depths_.erase(d);
            break;
        }
    return true;
}

// Leaves the lists empty, so a second call, as from the destructor, deletes nothing.
void GlRenderTargets::DeleteAll() {
    for (GLsync f : fences_)
        gl_.DeleteSync(f);
    fences_.clear();
    for (Sheet& s : sheets_) {
        if (s.fbo) gl_.DeleteFramebuffers(1, &s.fbo);
        if (s.color) gl_.DeleteTextures(1, &s.color);
    }
    sheets_.clear();
    targets_.clear();
    for (Depth& d : depths_)
        gl_.DeleteRenderbuffers(1, &d.buffer);
    depths_.clear();
    bound_ = -1;
}

} // namespace engine
