#include "game/ui/fade_in_out.h"

#include "engine/ui/graphic.h"

namespace game {

void FadeInOut::Reflect(engine::TypeBuilder<FadeInOut>& t) {
    t.Base<GenericWindow>().Field("img", &FadeInOut::img).Field("fadeEnd", &FadeInOut::fadeEnd);
}

void FadeInOut::FadeOut() {
    GenericWindow::Open();
    fadeEnd = false;
    StartCoroutine(CoFade(engine::Color::clear(), engine::Color::black(), 0.5f, false));
}

void FadeInOut::FadeIn() {
    GenericWindow::Open();
    fadeEnd = false;
    StartCoroutine(CoFade(engine::Color::black(), engine::Color::clear(), 0.5f, true));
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
