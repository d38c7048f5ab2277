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
// in later frames. The pictures are wanted only while one of the screens that show them is up (the
// main screen, from which the storages open, and the storages): while none is, they are let go (their
// memory on the GPU), and when one comes up again the copies wake and draw them again, in the very
// poses of the first pictures.
class SkinPortraits : public engine::Component {
public:
    std::vector<engine::Ref<engine::Camera>> cameras;
    std::vector<engine::Ref<engine::GameObject>> models;
    std::vector<engine::Ref<engine::GameObject>> shownWith; // empty: the pictures are kept for good
    int framesToDraw = 3; // frames the copies stay on: the pictures are drawn at the end of the first

    void Update() override;
    void LateUpdate() override;
    bool done() const { return done_; }
    // The pictures have been let go and are not drawn again yet.
    bool released() const { return released_; }

    static void Reflect(engine::TypeBuilder<SkinPortraits>& t);

private:
    struct Part {
        engine::Transform* transform;
        engine::Vector3 position, scale;
        engine::Quaternion rotation;
    };
    bool Wanted() const;
    void KeepPoses();
    void RestorePoses();
    bool ReleasePictures();

    int frames_ = 0;
    bool done_ = false;
    bool released_ = false;
    bool again_ = false;      // woken to draw the pictures again
    std::vector<Part> poses_; // every part of every copy as the first pictures show it
};

} // namespace game
