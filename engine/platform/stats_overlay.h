#pragma once
// The frame figures shown with F3: frames per second, frame milliseconds, draw calls and triangles.
#include "engine/render/frame.h"

#include <string>

namespace engine {

class RenderWorld;
class UiSystem;
struct SpriteList;

class StatsOverlay {
public:
    bool visible = false;

    // Counts a frame that took seconds of real time and drew what stats say.
    void Count(double seconds, const FrameStats& stats);
    std::string Text() const;
    // Adds the panel to a sprite list (top-left corner of a screen of this height).
    void Build(UiSystem& ui, RenderWorld& rw, SpriteList& out, float screenHeight) const;

private:
    double windowSeconds_ = 0;
    int windowFrames_ = 0;
    double fps_ = 0;
    double frameMs_ = 0;
    FrameStats last_;
};

} // namespace engine
