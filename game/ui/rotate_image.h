#pragma once
// An image that turns a full circle one way, then a full circle back, and so on.
#include "engine/core/field_traits.h"

namespace engine {
class RectTransform;
}

namespace game {

class RotateImage : public engine::Component {
public:
    engine::Ref<engine::RectTransform> rotGo;
    float rotPerSecond = 90; // degrees per second

    void Awake() override;
    void Update() override;

    bool isLeftTurnNow() const { return isLeftTurn; }

    static void Reflect(engine::TypeBuilder<RotateImage>& t);

private:
    float oneCycleTime = 4;
    float timer = 0;
    bool isLeftTurn = false;
};

} // namespace game

#include "game/ui/skin_model.h"

#include <map>

namespace engine {
class Camera;
class Text;
} // namespace engine

namespace game {

// The new-skin popup's turntable: fifteen models, one shown at a time, turning about their own y axis.
// A camera draws it into the texture the popup shows, only while the popup is up.
class Rotate3DUI : public engine::Component {
public:
    float rotPerSecond = 45; // degrees per second
    engine::Ref<engine::GameObject> ae86Extra, aventador, camaro, delorean, e46Extra, hummer, rx8, suv,
        truck03, char_boy, char_doctor, char_fireman, char_girl, char_clerk, char_worker;
    engine::Ref<engine::Camera> view;        // draws the turntable for the popup
    engine::Ref<engine::GameObject> shownBy; // the popup: the camera draws only while it is up
    engine::Ref<engine::Text> caption;       // the shown model's name (its object's name)

    void Awake() override;
    void Update() override;
    // While the popup is hidden the view draws nothing (a render-texture camera also asks to draw once
    // as it starts, which would make and keep its picture for a popup nobody sees).
    void LateUpdate() override;
    // Shows the model of m and hides the others.
    void SelectPrefab(Skin3DCameraPrifab m);
    // The model shown now, or null.
    engine::GameObject* shown() const;

    static void Reflect(engine::TypeBuilder<Rotate3DUI>& t);

private:
    void FillDic();
    std::map<Skin3DCameraPrifab, engine::Ref<engine::GameObject>> dic;
};

} // namespace game
