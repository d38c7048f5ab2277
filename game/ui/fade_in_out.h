#pragma once
// The full-screen fade around every scene switch.
#include "game/ui/generic_window.h"

namespace engine {
class Image;
}

namespace game {

class FadeInOut : public GenericWindow {
public:
    engine::Ref<engine::Image> img;
    bool fadeEnd = false;

    // From clear to black in 0.5 s; the fade stays visible and black.
    void FadeOut();
    // From black to clear in 0.5 s; the fade object is hidden at the end.
    void FadeIn();

    static void Reflect(engine::TypeBuilder<FadeInOut>& t);

private:
    engine::Routine CoFade(engine::Color begin, engine::Color end, float time, bool isFadeIn);
};

} // namespace game
