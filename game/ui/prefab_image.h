#pragma once
// The picture that stands for a character or skin model in the screens (a rival's portrait on its
// border arrow, a skin's picture in its storage slot), and the studio that draws those pictures.
#include "engine/core/field_traits.h"

namespace engine {
class Camera;
class Sprite;
} // namespace engine

namespace game {

class PrefabImage : public engine::Component {
public:
    const engine::Sprite* resource = nullptr;

    static void Reflect(engine::TypeBuilder<PrefabImage>& t);
};

// Copies of the skin models, far below the town, each in front of a camera that draws its picture once
// when the scene starts. Once the pictures are drawn the copies are switched off, so they cost nothing
// in later frames.
class SkinPortraits : public engine::Component {
public:
    std::vector<engine::Ref<engine::Camera>> cameras;
    std::vector<engine::Ref<engine::GameObject>> models;
    int framesToDraw = 3; // frames the copies stay on: the pictures are drawn at the end of the first

    void Update() override;
    bool done() const { return done_; }

    static void Reflect(engine::TypeBuilder<SkinPortraits>& t);

private:
    int frames_ = 0;
    bool done_ = false;
};

} // namespace game
