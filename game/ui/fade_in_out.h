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
    // A fade asked for while another runs takes it over: it goes on from the colour shown, at the same
    // pace (so a fade-out half a second into the main screen's fade-in ends black, not hidden), and
    // fadeEnd waits for it.

    static void Reflect(engine::TypeBuilder<FadeInOut>& t);

    // Seconds a whole fade takes.
    static constexpr float kFadeSeconds = 0.5f;

private:
    void StartFade(engine::Color begin, engine::Color end, bool isFadeIn);
    engine::Routine CoFade(engine::Color begin, engine::Color end, float time, bool isFadeIn);

    engine::RoutineHandle running_;
};

} // namespace game
