/*
 * Steps through two pages by switching objects on and off: Open1 shows the overlay with the first
 * page, Open2 swaps the pages, and CloseTutorial hides the overlay and raises isDone.
 */
#pragma once
// The two-page overlay shown before the first stage.
#include "engine/core/field_traits.h"

namespace game {

class Tutorial : public engine::Component {
public:
    engine::Ref<engine::GameObject> Image1;
    engine::Ref<engine::GameObject> Image2;
    bool isDone = false;

    void Open1() {
        gameObject().SetActive(true);
        if (Image1) Image1->SetActive(true);
    }
    // Does not activate the overlay itself, so the second page is visible only after Open1, or if
    // the overlay is already active.
    void Open2() {
        if (Image1) Image1->SetActive(false);
        if (Image2) Image2->SetActive(true);
    }
    void CloseTutorial() {
        if (Image2) Image2->SetActive(false);
        gameObject().SetActive(false);
        // Raised only here; Open1 does not lower it when the overlay is shown again.
        isDone = true;
    }

    static void Reflect(engine::TypeBuilder<Tutorial>& t) {
        t.Field("Image1", &Tutorial::Image1)
            .Field("Image2", &Tutorial::Image2)
            .Field("isDone", &Tutorial::isDone)
            .Method("Open1", &Tutorial::Open1)
            .Method("Open2", &Tutorial::Open2)
            .Method("CloseTutorial", &Tutorial::CloseTutorial);
    }
};

} // namespace game
