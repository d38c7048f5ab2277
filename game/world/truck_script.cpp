/*
 * Dresses a truck in its body and owner colour, and turns a docking into a load-up. SkinInit
 * places the model, reads or paints the body, gets ownerColor from ChooseOwnerColor and sets
 * dressed_ last; other trucks read those two to learn which team colours are taken. The player's
 * truck is recognised through GameManager, so the player and its truck reference must be in place
 * before SkinInit runs, or the truck is coloured as a rival's.
 */
#include "game/world/truck_script.h"

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/world/team_colors.h"

#include <algorithm>

namespace game {

void TruckScript::Reflect(engine::TypeBuilder<TruckScript>& t) {
    t.Field("currentScore", &TruckScript::currentScore)
        .Field("dokingSpot", &TruckScript::dokingSpot)
        .Field("camPosForSave", &TruckScript::camPosForSave)
        .Field("bodyColor", &TruckScript::bodyColor)
        .Field("skin", &TruckScript::skin)
        .Field("defaltSkin", &TruckScript::defaltSkin)
        .Field("teamColors", &TruckScript::teamColors)
        .Field("ownerParts", &TruckScript::ownerParts)
        .Field("ownerMarker", &TruckScript::ownerMarker);
}

namespace {
// The body renderer: the first mesh renderer below the truck on an object tagged "Skin".
engine::MeshRenderer* BodyRenderer(engine::GameObject& truck) {
    for (engine::MeshRenderer* r : truck.GetComponentsInChildren<engine::MeshRenderer>(true))
        if (r->gameObject().CompareTag("Skin")) return r;
    return nullptr;
}

// The trucks a truck is told apart from: its stage's when it is one of them (cheaper than a look through
// every object of the town), else every truck there is.
std::vector<TruckScript*> TrucksBeside(const TruckScript& truck) {
    GameManager* gm = GameManager::GM();
    const Stage* stage = gm ? gm->curStageInfo.get() : nullptr;
    std::vector<TruckScript*> out;
    if (stage)
        for (const auto& t : stage->trucks)
            if (t) out.push_back(t.get());
    if (std::find(out.begin(), out.end(), &truck) != out.end()) return out;
    return truck.world().FindObjectsOfType<TruckScript>(true);
}
} // namespace

void TruckScript::SkinInit(engine::GameObject* skinPrefab) {
    engine::GameObject* model = skinPrefab ? skinPrefab : defaltSkin.get();
    if (model) world().Instantiate(*model, skin ? &skin->transform() : &transform());
    // The lookup follows Instantiate so that it can find the renderer of the model just added.
    engine::MeshRenderer* body = BodyRenderer(gameObject());
    // This must come before ChooseOwnerColor, which matches the player's bodyColor against the
    // team colours. A skin without a tagged renderer counts as unpainted, so the player then gets
    // the first team colour.
    if (body && skinPrefab) bodyColor = body->materialColor();
    ownerColor = ChooseOwnerColor(skinPrefab && body);
    // Only the default body is repainted; a purchased skin keeps its own paint.
    if (body && !skinPrefab) {
        body->SetMaterialColor(ownerColor);
        bodyColor = ownerColor;
    }
    for (auto& part : ownerParts)
        if (part) part->SetMaterialColor(ownerColor);
    if (ownerMarker) ownerMarker->SetActive(IsPlayers());
    dressed_ = true;
}

bool TruckScript::IsPlayers() const {
    GameManager* gm = GameManager::GM();
    // Without a manager, a player or its stats, no truck counts as the player's.
    CharacterStats* p = gm && gm->player ? gm->player->GetComponent<CharacterStats>() : nullptr;
    return p && p->truck.get() == this;
}

engine::Color TruckScript::ChooseOwnerColor(bool painted) const {
    if (IsPlayers()) {
        if (teamColors.empty()) return bodyColor;
        // The check for an empty palette above rules out NearestColor's -1, which the cast would
        // turn into a huge index.
        return painted ? teamColors[static_cast<size_t>(NearestColor(teamColors, bodyColor))] : teamColors[0];
    }
    // A rival: a team colour that no truck dressed before wears, drawn at random.
    std::vector<engine::Color> free;
    const std::vector<TruckScript*> trucks = TrucksBeside(*this);
    for (const engine::Color& c : teamColors) {
        bool taken = false;
        // Trucks not yet dressed are skipped because their ownerColor is still the default white,
        // and the truck itself is skipped so that its own colour does not count as taken.
        for (const TruckScript* t : trucks)
            taken = taken || (t != this && t->dressed() && t->ownerColor == c);
        if (!taken) free.push_back(c);
    }
    engine::Random& r = world().random();
    if (!free.empty()) return free[static_cast<size_t>(r.Range(0, static_cast<int>(free.size())))];
    // The three draws are separate initialisers, so they run in a fixed order and the same random
    // state gives the same colour.
    float red = r.Range(0.0f, 1.0f), green = r.Range(0.0f, 1.0f), blue = r.Range(0.0f, 1.0f);
    return {red, green, blue, 1};
}

// The layer test comes first and spares other colliders the component search. A unit with an empty
// stack, or one that belongs to another truck, changes nothing.
void DokingSpot::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (o.layer() != world().layers().NameToLayer("Unit")) return;
    CharacterStats* unit = o.GetComponentInChildren<CharacterStats>();
    if (!unit || unit->itemStack < 1 || unit->truck.get() != truck.get()) return;
    unit->LoadUp();
}

} // namespace game
