#pragma once
// A street for the see-through scenery: physics, the game manager's player with a body and a capsule,
// and the main camera at the follow pose looking at it.
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/camera/front_transparents.h"
#include "game/camera/obstacle_script.h"
#include "game/flow/game_fixture.h"

#include <memory>

namespace gametest {

class SceneryFixture : public GameTest {
protected:
    std::unique_ptr<PhysicsWorld> physics;
    GameManager* gm = nullptr;
    GameObject* player = nullptr;
    engine::Camera* camera = nullptr;
    engine::Material shopOriginal, shopClear, logoOriginal, logoClear;

    void SetUp() override {
        physics = std::make_unique<PhysicsWorld>(world);
        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        player = world.CreateGameObject("Player");
        player->SetTag("Player");
        player->transform().SetPosition({0, 0, 0});
        auto* capsule = player->AddComponent<engine::CapsuleCollider>();
        capsule->center = {0, 1, 0};
        auto* body = player->AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        gm->player = player;
        GameObject* co = world.CreateGameObject("Main Camera");
        camera = co->AddComponent<engine::Camera>();
        PlaceCamera();
        shopOriginal.color = engine::Color::Hex(0xC0392B);
        shopClear.color = {0.75f, 0.22f, 0.17f, 0.3f};
        shopClear.transparent = true;
        logoOriginal.color = engine::Color::Hex(0xF1C40F);
        logoClear.color = {0.95f, 0.77f, 0.06f, 0.3f};
        logoClear.transparent = true;
        world.Step(1.0f / 60); // the manager's first frame (state Start)
    }

    // The follow pose: above and behind the player, looking at it.
    void PlaceCamera() {
        Vector3 p = player->transform().position();
        camera->transform().SetPosition(p + Vector3{0, 11, -9});
        camera->transform().LookAt(p);
    }

    // A shop front at z with a wall collider, two front meshes and two logos; the component is added
    // to the inactive object and wakes when it is activated.
    FrontTransparents* MakeFront(float z, float x = 0) {
        GameObject* b = world.CreateGameObject("Shop");
        b->SetActive(false);
        b->transform().SetPosition({x, 0, z});
        auto* wall = b->AddComponent<engine::BoxCollider>();
        wall->center = {0, 4, 0};
        wall->size = {10, 8, 1};
        for (const char* n : {"FrontLeft", "FrontRight", "LogoA", "LogoB"}) {
            GameObject* part = world.CreateGameObject(n, &b->transform());
            auto* r = part->AddComponent<engine::MeshRenderer>();
            r->SetMaterial(std::string(n).rfind("Logo", 0) == 0 ? &logoOriginal : &shopOriginal);
        }
        auto* f = b->AddComponent<FrontTransparents>();
        f->buildingLogo = {Part(b, "LogoA"), Part(b, "LogoB")};
        f->shopOriginal = &shopOriginal;
        f->shopTransparent = &shopClear;
        f->logoOriginal = &logoOriginal;
        f->logoTransparent = &logoClear;
        b->SetActive(true);
        return f;
    }
    static engine::MeshRenderer* Part(GameObject* b, const char* name) {
        return b->transform().Find(name)->gameObject().GetComponent<engine::MeshRenderer>();
    }
    static std::vector<const engine::Material*> Materials(const FrontTransparents* f) {
        std::vector<const engine::Material*> out;
        for (auto& r : f->aboutShops)
            out.push_back(r->sharedMaterial());
        for (auto& r : f->buildingLogo)
            out.push_back(r->sharedMaterial());
        return out;
    }
    static bool AllShown(const FrontTransparents* f, bool shown) {
        for (auto* list : {&f->aboutShops, &f->buildingLogo})
            for (auto& r : *list)
                if (r->enabled() != shown) return false;
        return true;
    }
};

} // namespace gametest
