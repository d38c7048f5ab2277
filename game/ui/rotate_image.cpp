/*
 * Turns an image back and forth about z and a set of models steadily about y. RotateImage works
 * out the time of one circle in Awake, and its Update reverses each time that time has passed.
 * Rotate3DUI keeps a map from skin to model, from which SelectPrefab switches one on. Its Update
 * asks the camera for a picture while the popup is up, and its LateUpdate withdraws the request
 * while it is not.
 */
#include "game/ui/rotate_image.h"

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace game {

void RotateImage::Reflect(engine::TypeBuilder<RotateImage>& t) {
    t.Field("rotGo", &RotateImage::rotGo).Field("rotPerSecond", &RotateImage::rotPerSecond);
}

void RotateImage::Awake() {
    if (rotPerSecond == 0) {
        world().log().Warning(engine::Cat("RotateImage on \"", gameObject().name,
                                          "\": rotPerSecond is 0, the image stands still"));
        oneCycleTime = 0;
        return;
    }
    // At 90 degrees per second a circle takes 4 seconds. The absolute value keeps the time
    // positive for a negative rate, which only swaps the direction that comes first.
    oneCycleTime = 360.0f / std::fabs(rotPerSecond);
}

void RotateImage::Update() {
    const float dt = world().deltaTime();
    timer += dt;
    if (timer > oneCycleTime) {
        timer = 0;
        isLeftTurn = !isLeftTurn;
    }
    if (!rotGo) return;
    // isLeftTurn starts false, so a rate of 90 and a frame of 0.1 s first give -9 degrees.
    const float deg = (isLeftTurn ? 1.0f : -1.0f) * rotPerSecond * dt;
    engine::Transform& tr = rotGo->transform();
    tr.SetRotation(tr.rotation() * engine::Quaternion::AngleAxis(deg, {0, 0, 1}));
}

} // namespace game

#include "engine/render/camera.h"
#include "engine/ui/graphic.h"

namespace game {

void Rotate3DUI::Reflect(engine::TypeBuilder<Rotate3DUI>& t) {
    t.Field("rotPerSecond", &Rotate3DUI::rotPerSecond)
        .Field("ae86Extra", &Rotate3DUI::ae86Extra)
        .Field("aventador", &Rotate3DUI::aventador)
        .Field("camaro", &Rotate3DUI::camaro)
        .Field("delorean", &Rotate3DUI::delorean)
        .Field("e46Extra", &Rotate3DUI::e46Extra)
        .Field("hummer", &Rotate3DUI::hummer)
        .Field("rx8", &Rotate3DUI::rx8)
        .Field("suv", &Rotate3DUI::suv)
        .Field("truck03", &Rotate3DUI::truck03)
        .Field("char_boy", &Rotate3DUI::char_boy)
        .Field("char_doctor", &Rotate3DUI::char_doctor)
        .Field("char_fireman", &Rotate3DUI::char_fireman)
        .Field("char_girl", &Rotate3DUI::char_girl)
        .Field("char_clerk", &Rotate3DUI::char_clerk)
        .Field("char_worker", &Rotate3DUI::char_worker)
        .Field("view", &Rotate3DUI::view)
        .Field("shownBy", &Rotate3DUI::shownBy)
        .Field("caption", &Rotate3DUI::caption);
}

void Rotate3DUI::FillDic() {
    using M = Skin3DCameraPrifab;
    const std::pair<M, engine::Ref<engine::GameObject>*> pairs[] = {
        {M::ae86Extra, &ae86Extra},
        {M::aventador, &aventador},
        {M::camaro, &camaro},
        {M::delorean, &delorean},
        {M::e46Extra, &e46Extra},
        {M::hummer, &hummer},
        {M::rx8, &rx8},
        {M::suv, &suv},
        {M::truck03, &truck03},
        {M::char_boy, &char_boy},
        {M::char_doctor, &char_doctor},
        {M::char_fireman, &char_fireman},
        {M::char_girl, &char_girl},
        {M::char_clerk, &char_clerk},
        {M::char_worker, &char_worker},
    };
    // Rebuilt from the fields each time. An unset field still gets an entry, so code that reads
    // dic checks each reference.
    dic.clear();
    for (auto& [m, field] : pairs)
        dic[m] = *field;
}

void Rotate3DUI::Awake() {
    FillDic();
}

void Rotate3DUI::Update() {
    engine::Transform& tr = transform();
    // Multiplying on the right turns the object about its own y axis, even when it is tilted.
    tr.SetLocalRotation(tr.localRotation() *
                        engine::Quaternion::AngleAxis(rotPerSecond * world().deltaTime(), {0, 1, 0}));
    if (view && shownBy && shownBy->activeInHierarchy()) view->RequestRender();
}

void Rotate3DUI::LateUpdate() {
    if (view && shownBy && !shownBy->activeInHierarchy()) view->ClearRenderRequest();
}

// If m has no model, the others are still hidden, a warning is logged, the caption is emptied and
// a picture is requested all the same.
void Rotate3DUI::SelectPrefab(Skin3DCameraPrifab m) {
    if (dic.empty()) FillDic(); // the turntable may not have been active yet
    for (auto& [key, model] : dic)
        if (model) model->SetActive(key == m);
    auto it = dic.find(m);
    engine::GameObject* picked = it != dic.end() ? it->second.get() : nullptr;
    if (!picked) world().log().Warning(engine::Cat("Rotate3DUI: no model for ", Skin3DName(m)));
    if (caption) caption->SetText(picked ? picked->name : "");
    if (view) view->RequestRender();
}

engine::GameObject* Rotate3DUI::shown() const {
    // Tests activeSelf, so the selected model is found even while a parent is switched off.
    for (auto& [key, model] : dic)
        if (model && model->activeSelf()) return model.get();
    return nullptr;
}

} // namespace game
