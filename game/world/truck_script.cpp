#include "game/world/truck_script.h"

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/characters/character_stats.h"

namespace game {

void TruckScript::Reflect(engine::TypeBuilder<TruckScript>& t) {
    t.Field("currentScore", &TruckScript::currentScore)
        .Field("dokingSpot", &TruckScript::dokingSpot)
        .Field("camPosForSave", &TruckScript::camPosForSave)
        .Field("bodyColor", &TruckScript::bodyColor)
        .Field("skin", &TruckScript::skin)
        .Field("defaltSkin", &TruckScript::defaltSkin);
}

namespace {
// The body renderer: the first mesh renderer below the truck on an object tagged "Skin".
engine::MeshRenderer* BodyRenderer(engine::GameObject& truck) {
    for (engine::MeshRenderer* r : truck.GetComponentsInChildren<engine::MeshRenderer>(true))
        if (r->gameObject().CompareTag("Skin")) return r;
    return nullptr;
}
} // namespace

void TruckScript::SkinInit(engine::GameObject* skinPrefab) {
    engine::GameObject* model = skinPrefab ? skinPrefab : defaltSkin.get();
    if (model) world().Instantiate(*model, skin ? &skin->transform() : &transform());
    engine::MeshRenderer* body = BodyRenderer(gameObject());
    if (!body) return;
    if (skinPrefab) {
        bodyColor = body->materialColor();
        return;
    }
    engine::Random& r = world().random();
    float red = r.Range(0.0f, 1.0f), green = r.Range(0.0f, 1.0f), blue = r.Range(0.0f, 1.0f);
    engine::Color c{red, green, blue, 1};
    body->SetMaterialColor(c);
    bodyColor = c;
}

void DokingSpot::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (o.layer() != world().layers().NameToLayer("Unit")) return;
    CharacterStats* unit = o.GetComponentInChildren<CharacterStats>();
    if (!unit || unit->itemStack < 1 || unit->truck.get() != truck.get()) return;
    unit->LoadUp();
}

} // namespace game
