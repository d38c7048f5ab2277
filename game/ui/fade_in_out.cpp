#include "game/ui/fade_in_out.h"

#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace game {

void FadeInOut::Reflect(engine::TypeBuilder<FadeInOut>& t) {
    t.Base<GenericWindow>().Field("img", &FadeInOut::img).Field("fadeEnd", &FadeInOut::fadeEnd);
}

void FadeInOut::FadeOut() {
    StartFade(engine::Color::clear(), engine::Color::black(), false);
}

void FadeInOut::FadeIn() {
    StartFade(engine::Color::black(), engine::Color::clear(), true);
}

void FadeInOut::StartFade(engine::Color begin, engine::Color end, bool isFadeIn) {
    float time = kFadeSeconds;
    if (running_.running()) {
        // Two fades at once would both set the colour, and the one ending first would hide the fade
        // (or report it done) under the other: the new one takes over from where the old one got to.
        StopCoroutine(running_);
        if (img) {
            begin = img->color;
            time = kFadeSeconds * std::clamp(std::abs(end.a - begin.a), 0.0f, 1.0f);
        }
    }
    GenericWindow::Open();
    fadeEnd = false;
    running_ = StartCoroutine(CoFade(begin, end, time, isFadeIn));
}

engine::Routine FadeInOut::CoFade(engine::Color begin, engine::Color end, float time, bool isFadeIn) {
    float timer = 0;
    for (;;) {
        if (!(timer < time)) {
            fadeEnd = true;
            if (isFadeIn) GenericWindow::Close();
            co_return;
        }
        timer += world().deltaTime();
        if (img) img->color = engine::Color::Lerp(begin, end, timer / time);
        co_await engine::NextFrame();
    }
}

} // namespace game
