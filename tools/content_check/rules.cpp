/*
 * Holds the rules that loaded content must meet for the game's code to work, each breach being
 * added to Findings as a line of text. CheckTree takes one object tree, finds the components it
 * knows in it and passes each to its own helper, so scenes and templates go through the same
 * rules. CheckStage and CheckStageWalks look at a whole stage world by tag, the second needing a
 * navigation service, and CheckProject looks at layers, tags and collision settings. The rules
 * collect findings rather than stop at the first, returning early where later tests would have
 * nothing to work on.
 */
#include "tools/content_check/rules.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/camera/camera_move.h"
#include "game/camera/front_transparents.h"
#include "game/camera/obstacle_script.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/animation_controller.h"
#include "game/characters/character_stats.h"
#include "game/characters/player_controller.h"
#include "game/characters/roaming_ai_behaviour.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/flow/start_game.h"
#include "game/ui/window_manager.h"
#include "game/world/box.h"
#include "game/world/item_script.h"
#include "game/world/lift_load.h"
#include "game/world/money.h"
#include "game/world/spawn_object.h"
#include "game/world/truck_script.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace contentcheck {

using engine::GameObject;

// The line starts with the file, then the quoted path of the object, so that equal names in one
// scene can be told apart.
void Findings::Add(const std::string& where, const GameObject& o, const std::string& what) {
    problems.push_back(where + ": \"" + PathOf(o) + "\": " + what);
}

// Climbs from the object to its root and puts each parent's name in front, giving for example
// "Town/Bay/Truck".
std::string PathOf(const GameObject& o) {
    std::string path = o.name;
    for (const engine::Transform* p = o.transform().parent(); p; p = p->parent())
        path = p->gameObject().name + "/" + path;
    return path;
}

namespace {

// Compares layer numbers looked up by name. A layer missing from the project is reported
// separately by CheckProject.
bool OnLayer(engine::World& world, const GameObject& o, const char* layer) {
    return o.layer() == world.layers().NameToLayer(layer);
}

// Looks at the object's own colliders, not its children's, because the rules that use it want the
// trigger on that very object. Null when there is none.
engine::Collider* TriggerOn(const GameObject& o) {
    std::vector<engine::Collider*> cs;
    o.GetComponents(cs);
    for (engine::Collider* c : cs)
        if (c->isTrigger) return c;
    return nullptr;
}

// The counterpart of TriggerOn: the first collider that is not a trigger, or null. An object may
// carry both kinds and satisfy both.
engine::Collider* SolidOn(const GameObject& o) {
    std::vector<engine::Collider*> cs;
    o.GetComponents(cs);
    for (engine::Collider* c : cs)
        if (!c->isTrigger) return c;
    return nullptr;
}

// The tag must be on the object that holds the renderer; a tag on some parent of it does not
// count.
bool HasTaggedRenderer(const GameObject& o, const char* tag) {
    for (engine::Renderer* r : o.GetComponentsInChildren<engine::Renderer>(true))
        if (r->gameObject().CompareTag(tag)) return true;
    return false;
}

// Searches the children at any depth and stops at the first match. The tag on o itself does not
// count.
bool HasTaggedChild(const GameObject& o, const char* tag) {
    for (const engine::Transform* c : o.transform().children())
        if (c->gameObject().CompareTag(tag) || HasTaggedChild(c->gameObject(), tag)) return true;
    return false;
}

// Writing !(x > 0) instead of x <= 0 also catches NaN, for which every comparison is false.
void CheckUnitStats(const game::UnitStats& s, const std::string& where, const GameObject& o, Findings& out) {
    if (!(s.speed > 0)) out.Add(where, o, "UnitStats.speed must be above 0");
    if (!(s.stunTime > 0)) out.Add(where, o, "UnitStats.stunTime must be above 0 seconds");
    if (s.maximumMoney < 0 || s.maximumScore < 0)
        out.Add(where, o, "UnitStats.maximumMoney and maximumScore must be 0 or more");
    // The two shares are floats, so the small allowance lets pairs meant to add up to exactly 1
    // pass despite rounding.
    if (s.lowValueProp + s.midValueProp > 1.0f + 1e-6f)
        out.Add(where, o, "UnitStats.lowValueProp + midValueProp must be at most 1");
}

void CheckCharacter(engine::World& world, const game::CharacterStats& cs, const std::string& where,
                    Findings& out) {
    const GameObject& o = cs.gameObject();
    // The rules differ by the kind of character: pedestrians need no body tagged "Skin", while
    // rivals and the player also need a LiftLoad. The rest applies to all.
    bool pedestrian = o.GetComponent<game::RoamingAiBehaviour>() != nullptr;
    bool competing = o.GetComponent<game::AiBehaviour>() || o.GetComponent<game::PlayerController>();
    if (!OnLayer(world, o, "Unit")) out.Add(where, o, "a character's root must be on the layer \"Unit\"");
    if (!SolidOn(o)) out.Add(where, o, "a character needs a (non-trigger) collider on its root");
    if (!o.GetComponent<engine::Rigidbody>()) out.Add(where, o, "a character needs a Rigidbody on its root");
    if (!o.GetComponent<engine::NavMeshAgent>()) out.Add(where, o, "a character needs a NavMeshAgent");
    // The values can be examined only when the stats are there, so a missing reference gives one
    // finding, not several.
    if (!cs.stats)
        out.Add(where, o, "CharacterStats.stats is not set");
    else
        CheckUnitStats(*cs.stats, where, o, out);
    auto* player = o.GetComponent<game::PlayerController>();
    auto* animator = o.GetComponentInChildren<engine::Animator>(true);
    if (!animator && player && player->defaultSkin) // the player is dressed in its model at stage start
        animator = player->defaultSkin->GetComponentInChildren<engine::Animator>(true);
    // An Animator on the root is refused like a missing one, since it has to sit on a child. For a
    // player without one, the search has already gone on to defaultSkin.
    if (!animator || &animator->gameObject() == &o) {
        out.Add(where, o, "no Animator on a child of the character");
    } else {
        // Reached with an Animator below the root or in the player's default skin. Check returns
        // the reason a controller cannot be played, and an empty string means it can.
        if (!animator->controller)
            out.Add(where, animator->gameObject(), "the Animator has no controller");
        else if (std::string why = animator->controller->Check(); !why.empty())
            out.Add(where, animator->gameObject(), "the animation controller cannot be played: " + why);
        if (!animator->gameObject().GetComponent<game::AnimationController>())
            out.Add(where, animator->gameObject(), "no AnimationController next to the Animator");
    }
    if (competing) {
        // The two faults are kept apart: no LiftLoad is reported on the character, one without a
        // solid collider on layer "Tray" on the LiftLoad's own object.
        auto* lift = o.GetComponentInChildren<game::LiftLoad>(true);
        if (!lift)
            out.Add(where, o, "a competing character needs a LiftLoad below it");
        else if (!SolidOn(lift->gameObject()) || !OnLayer(world, lift->gameObject(), "Tray"))
            out.Add(where, lift->gameObject(), "the LiftLoad needs a collider on the layer \"Tray\"");
    }
    // For the player the body may be in defaultSkin rather than in its own tree, so either place
    // will do.
    bool skinned = HasTaggedRenderer(o, "Skin") ||
                   (player && player->defaultSkin && HasTaggedRenderer(*player->defaultSkin, "Skin"));
    if (!pedestrian && !skinned) out.Add(where, o, "no body renderer tagged \"Skin\"");
    if (player && !o.CompareTag("Player")) out.Add(where, o, "the player must be tagged \"Player\"");
}

// Pickups are found by their trigger, so a solid collider alone is not enough. The tagged particle
// parent may be at any depth below the item.
void CheckItem(engine::World& world, const game::ItemScript& item, const std::string& where, Findings& out) {
    const GameObject& o = item.gameObject();
    if (!item.info) out.Add(where, o, "ItemScript.info is not set");
    if (!TriggerOn(o)) out.Add(where, o, "an item pickup needs a trigger collider on its root");
    if (!HasTaggedChild(o, "ParentParticle")) out.Add(where, o, "no child tagged \"ParentParticle\"");
    if (OnLayer(world, o, "Unit") || OnLayer(world, o, "Tray"))
        out.Add(where, o, "an item pickup must not be on the characters' or trays' layer");
}

// The layer matters because CheckProject requires "Unit" and "Money" to meet; on another layer
// that guarantee does not cover the pickup.
void CheckMoney(engine::World& world, const game::Money& m, const std::string& where, Findings& out) {
    const GameObject& o = m.gameObject();
    if (!TriggerOn(o)) out.Add(where, o, "a money pickup needs a trigger collider on its root");
    if (!OnLayer(world, o, "Money")) out.Add(where, o, "a money pickup must be on the layer \"Money\"");
    if (m.money <= 0) out.Add(where, o, "Money.money must be above 0");
}

void CheckBox(const game::Box& b, const std::string& where, Findings& out) {
    const GameObject& o = b.gameObject();
    if (!o.GetComponent<engine::Rigidbody>()) out.Add(where, o, "a box needs a Rigidbody (it is scattered)");
    engine::Collider* c = SolidOn(o);
    if (!c) {
        out.Add(where, o, "a box needs a collider");
        // The last rule measures the collider, so it cannot run without one.
        return;
    }
    // Height of the collider's lowest point above the origin. A box 0.4 high with its collider
    // centred on the origin gives -0.2 and is reported; with the collider raised by 0.2 it gives 0
    // and passes.
    float bottom = c->bounds().min().y - o.transform().position().y;
    if (std::fabs(bottom) > 0.01f) out.Add(where, o, "a box's origin must be at its bottom face");
}

// Points where a rival may stop: within 1 of the spot, at the height of a character's middle.
void CheckDocking(engine::World& world, const game::TruckScript& truck, const std::string& where,
                  Findings& out) {
    const GameObject& o = truck.gameObject();
    // The rest of the docking rules measure from this spot, so without it they are skipped.
    if (!truck.dokingSpot) {
        out.Add(where, o, "TruckScript.dokingSpot is not set");
        return;
    }
    // The count and the entries are tested apart: a list of three with one empty passes here and
    // is caught by the loop below.
    if (truck.camPosForSave.size() < 3)
        out.Add(where, o,
                "TruckScript.camPosForSave needs three camera markers (the ending reads the third)");
    for (const auto& c : truck.camPosForSave)
        if (!c) out.Add(where, o, "TruckScript.camPosForSave holds an empty reference");
    if (!truck.skin) out.Add(where, o, "TruckScript.skin is not set");
    // The default model is optional, but one that is set must have a part tagged "Skin".
    if (truck.defaltSkin && !HasTaggedRenderer(*truck.defaltSkin, "Skin"))
        out.Add(where, o, "the default truck model has no MeshRenderer tagged \"Skin\"");
    auto* load = o.GetComponentInChildren<game::LiftLoadTruck>(true);
    if (!load || !SolidOn(load->gameObject()))
        out.Add(where, o, "no LiftLoadTruck with a collider below the truck");

    // The triggers of every DokingSpot that names this truck. They are gathered twice, from the
    // world's list and then from the trees of the truck and its parents, so the rule also works on
    // a template.
    std::vector<engine::Collider*> triggers;
    for (game::DokingSpot* d : world.FindObjectsOfType<game::DokingSpot>(true))
        if (d->truck.get() == &truck) {
            if (engine::Collider* t = TriggerOn(d->gameObject()))
                triggers.push_back(t);
            else
                out.Add(where, d->gameObject(), "a DokingSpot needs a trigger collider on its object");
        }
    // The upward walk meets the same spots again at each parent, and in a scene those from the
    // first loop too, hence the test for a trigger already in the list.
    for (const engine::Transform* p = &o.transform(); p;
         p = p->parent()) // templates are not in the scene list
        for (game::DokingSpot* d : p->gameObject().GetComponentsInChildren<game::DokingSpot>(true))
            if (d->truck.get() == &truck)
                if (engine::Collider* t = TriggerOn(d->gameObject());
                    t && std::find(triggers.begin(), triggers.end(), t) == triggers.end())
                    triggers.push_back(t);
    if (triggers.empty()) {
        out.Add(where, o, "no DokingSpot with a trigger collider names this truck");
        return;
    }
    engine::Vector3 spot = truck.dokingSpot->transform().position();
    // Tries nine points: -1 is the spot itself, 0 to 7 are a ring of radius 1 around it in steps
    // of 45 degrees, all 0.9 up. At i = 2 the angle is 90 degrees and the point is the spot plus
    // about (0, 0.9, 1).
    for (int i = -1; i < 8; ++i) {
        float a = static_cast<float>(i) * 0.7853982f;
        engine::Vector3 p = spot + engine::Vector3{i < 0 ? 0 : std::cos(a), 0.9f, i < 0 ? 0 : std::sin(a)};
        bool inside = false;
        // Any one of the truck's triggers may hold the point, so several can cover the ring
        // together. The test uses each collider's bounds, not its exact shape.
        for (engine::Collider* t : triggers)
            inside = inside || t->bounds().Contains(p);
        if (!inside) {
            out.Add(where, *truck.dokingSpot,
                    "a rival stopping within 1 unit of dokingSpot is not inside the docking trigger");
            // One point outside is enough; going on would repeat the same finding up to nine
            // times.
            return;
        }
    }
}

// The joint count is a minimum for the whole ragdoll. Each joint must also name a connected body,
// and each one that does not is reported on its own object.
void CheckRagdoll(const game::AiRagdoll& r, const std::string& where, Findings& out) {
    const GameObject& o = r.gameObject();
    if (!r.spine) out.Add(where, o, "AiRagdoll.spine is not set");
    if (o.GetComponentsInChildren<engine::Joint>(true).size() < 4)
        out.Add(where, o, "a ragdoll needs its limbs held by joints (head, arms, thighs)");
    for (engine::Joint* j : o.GetComponentsInChildren<engine::Joint>(true))
        if (!j->connectedBody) out.Add(where, j->gameObject(), "a ragdoll joint holds to nothing");
}

const char* PoolName(game::PoolTag t) {
    return game::PoolTagName(t);
}

// The value class is in the kind's name: Item_Low_..., Item_Mid_..., Item_High_...
game::ItemValue ValueClassOf(game::PoolTag tag) {
    // Anything that is neither High nor Mid comes out as Low, even kinds that are no items, such
    // as Money. Callers must therefore rule those out before they trust the answer.
    std::string_view name = PoolName(tag);
    if (name.starts_with("Item_High_")) return game::ItemValue::High;
    if (name.starts_with("Item_Mid_")) return game::ItemValue::Mid;
    return game::ItemValue::Low;
}

// Goes through every pool kind by number and checks that its template exists and carries the
// component that kind stands for.
void CheckPool(const game::StartGame& sg, const std::string& where, Findings& out) {
    // The const is cast away to call ForTag; the templates it gives are read here and not changed.
    auto& templates = const_cast<game::StartGame&>(sg);
    for (int i = 0; i < game::kPoolTagCount; ++i) {
        auto tag = static_cast<game::PoolTag>(i);
        GameObject* t = templates.ForTag(tag).get();
        if (!t) {
            out.Add(where, sg.gameObject(), std::string("no template for the pool kind ") + PoolName(tag));
            // Every test below looks into the template, so a kind without one ends here.
            continue;
        }
        // Relies on the order of the enum: every kind from Item_Low_Donut on is taken for an item,
        // so a kind of another sort has to be placed before it.
        bool isItem = tag >= game::PoolTag::Item_Low_Donut;
        auto* item = t->GetComponent<game::ItemScript>();
        // The order of this chain matters. Once the first test has passed, item and info are known
        // to be set and the next two may read them: first that the item names this same kind, then
        // that its value class agrees with the kind's name.
        if (isItem && (!item || !item->info))
            out.Add(where, sg.gameObject(),
                    std::string("the template for ") + PoolName(tag) + " has no ItemScript with info");
        else if (isItem && item->info->poolTag != tag)
            out.Add(where, sg.gameObject(),
                    std::string("the template for ") + PoolName(tag) + " is an item of " +
                        PoolName(item->info->poolTag));
        else if (isItem && item->info->value != ValueClassOf(tag))
            out.Add(where, sg.gameObject(),
                    std::string("the item ") + PoolName(tag) + " has the wrong value class");
        // The kinds that are not items are tested for the one component that makes them what they
        // are; boxes share a rule across their three values.
        if ((tag == game::PoolTag::Box_Low || tag == game::PoolTag::Box_Mid ||
             tag == game::PoolTag::Box_High) &&
            !t->GetComponent<game::Box>())
            out.Add(where, sg.gameObject(), std::string("the template for ") + PoolName(tag) + " has no Box");
        if (tag == game::PoolTag::Money && !t->GetComponent<game::Money>())
            out.Add(where, sg.gameObject(), "the template for Money has no Money component");
        if (tag == game::PoolTag::RoamingAI && !t->GetComponent<game::RoamingAiBehaviour>())
            out.Add(where, sg.gameObject(), "the template for RoamingAI has no RoamingAiBehaviour");
        if (tag == game::PoolTag::Ragdoll && !t->GetComponent<game::AiRagdoll>())
            out.Add(where, sg.gameObject(), "the template for Ragdoll has no AiRagdoll");
    }
}

// The item kinds a stage draws for its spots, by value class.
// Scenery that turns see-through needs both its looks, and a look that really is see-through.
void CheckSeeThrough(const game::FrontTransparents& f, const std::string& where, Findings& out) {
    const GameObject& o = f.gameObject();
    if (f.buildingLogo.size() != 2)
        out.Add(where, o, "FrontTransparents.buildingLogo needs the building's two logo meshes");
    if (!f.shopOriginal || !f.logoOriginal)
        out.Add(where, o, "FrontTransparents needs shopOriginal and logoOriginal materials");
    // A material being set is not enough, it must also be marked transparent. The null tests stand
    // first so the flag is read from a material that exists.
    if (!f.shopTransparent || !f.shopTransparent->transparent || !f.logoTransparent ||
        !f.logoTransparent->transparent)
        out.Add(where, o,
                "FrontTransparents needs see-through shopTransparent and logoTransparent materials");
}

// The window manager opens windows by id: every id needs its window.
void CheckWindows(const game::WindowManager& wm, const std::string& where, Findings& out) {
    if (wm.windows.empty()) {
        out.Add(where, wm.gameObject(), "WindowManager.windows is empty: no screen can be opened");
        return;
    }
    for (const auto& [name, id] : game::kWindowsNames) {
        // The id serves directly as the position in the list, so order matters as well as
        // completeness. With 4 windows, id 5 fails the size test before the list is read.
        const size_t i = static_cast<size_t>(id);
        if (i >= wm.windows.size() || !wm.windows[i])
            out.Add(where, wm.gameObject(),
                    engine::Cat("WindowManager.windows has no window ", name, " (element ", i, ")"));
    }
}

// As with FrontTransparents, the replacement material must exist and be marked transparent.
void CheckObstacle(const game::ObstacleScript& s, const std::string& where, Findings& out) {
    if (!s.mesh) out.Add(where, s.gameObject(), "ObstacleScript.mesh is not set");
    if (!s.transparent || !s.transparent->transparent)
        out.Add(where, s.gameObject(), "ObstacleScript.transparent needs a see-through material");
}

// One finding covers both faults. Three entries with one empty give set = 2 and size 3, which is
// refused, as is a list with a single marker.
void CheckMarkers(const std::vector<engine::Ref<GameObject>>& list, const char* name, const GameObject& o,
                  const std::string& where, Findings& out) {
    size_t set = 0;
    for (auto& m : list)
        set += m ? 1 : 0;
    if (set < 2 || set != list.size())
        out.Add(where, o, std::string(name) + " needs at least two camera markers, all set");
}

void CheckStageKinds(const game::Stage& st, const std::string& where, Findings& out) {
    CheckMarkers(st.startCamPos, "Stage.startCamPos", st.gameObject(), where, out);
    CheckMarkers(st.startCamLook, "Stage.startCamLook", st.gameObject(), where, out);
    // Pairs each of the stage's lists with the value class its entries must have, so one loop
    // covers all three.
    const std::pair<const std::vector<game::PoolTag>*, game::ItemValue> lists[] = {
        {&st.lowValues, game::ItemValue::Low},
        {&st.MidValues, game::ItemValue::Mid},
        {&st.HighValues, game::ItemValue::High}};
    // The range test comes before the class test because ValueClassOf calls non-items Low: without
    // it, Money in lowValues would pass as a low item.
    for (auto& [list, value] : lists)
        for (game::PoolTag t : *list)
            if (t < game::PoolTag::Item_Low_Donut || ValueClassOf(t) != value)
                out.Add(where, st.gameObject(),
                        std::string("the stage draws ") + PoolName(t) + " for spots of another value class");
}

} // namespace

// Everything is looked up below root, so the caller passes each root once. The component types are
// independent of each other, and a tree without a type just skips its rule, so a new rule can be
// added as another loop.
void CheckTree(engine::World& world, const GameObject& root, const std::string& where, Findings& out) {
    for (auto* c : root.GetComponentsInChildren<game::CharacterStats>(true))
        CheckCharacter(world, *c, where, out);
    for (auto* i : root.GetComponentsInChildren<game::ItemScript>(true))
        CheckItem(world, *i, where, out);
    for (auto* m : root.GetComponentsInChildren<game::Money>(true))
        CheckMoney(world, *m, where, out);
    for (auto* b : root.GetComponentsInChildren<game::Box>(true))
        CheckBox(*b, where, out);
    for (auto* t : root.GetComponentsInChildren<game::TruckScript>(true))
        CheckDocking(world, *t, where, out);
    // Checked from the spot's side as well: a DokingSpot without a truck matches no truck in
    // CheckDocking and would go unnoticed there.
    for (auto* d : root.GetComponentsInChildren<game::DokingSpot>(true)) {
        if (!d->truck) out.Add(where, d->gameObject(), "DokingSpot.truck is not set");
        if (!TriggerOn(d->gameObject()))
            out.Add(where, d->gameObject(), "a DokingSpot needs a trigger collider");
    }
    for (auto* r : root.GetComponentsInChildren<game::AiRagdoll>(true))
        CheckRagdoll(*r, where, out);
    for (auto* sg : root.GetComponentsInChildren<game::StartGame>(true))
        CheckPool(*sg, where, out);
    // Covers animators outside characters too. One without a controller is passed over here;
    // CheckCharacter demands one where it is needed.
    for (auto* a : root.GetComponentsInChildren<engine::Animator>(true))
        if (a->controller)
            if (std::string why = a->controller->Check(); !why.empty())
                out.Add(where, a->gameObject(), "the animation controller cannot be played: " + why);
    for (auto* st : root.GetComponentsInChildren<game::Stage>(true))
        CheckStageKinds(*st, where, out);
    for (auto* f : root.GetComponentsInChildren<game::FrontTransparents>(true))
        CheckSeeThrough(*f, where, out);
    for (auto* s : root.GetComponentsInChildren<game::ObstacleScript>(true))
        CheckObstacle(*s, where, out);
    for (auto* wm : root.GetComponentsInChildren<game::WindowManager>(true))
        CheckWindows(*wm, where, out);
    for (auto* cam : root.GetComponentsInChildren<game::CameraMove>(true))
        CheckMarkers(cam->endingPathToPlayer, "CameraMove.endingPathToPlayer", cam->gameObject(), where, out);
}

// These objects may sit anywhere in the stage, so the whole world is searched by tag instead of
// one tree.
void CheckStage(engine::World& world, const std::string& where, Findings& out) {
    for (const char* tag : {"NoMoney", "itemspot", "unuseableRagdolls", "Stage"})
        if (!world.FindWithTag(tag)) out.Add(where, std::string("no object tagged \"") + tag + "\"");
    // Found by tag and then looked into, so a missing object is reported once by the loop above
    // and skipped here.
    if (GameObject* spot = world.FindWithTag("itemspot"); spot && spot->GetComponent<game::SpawnObject>())
        out.Add(where, *spot, "the \"itemspot\" object must carry no SpawnObject");
    for (const char* tag : {"LowItem", "MidItem", "HighItem", "Money"}) {
        // Only tagged objects that carry a SpawnObject count, so a tag on a plain object does not
        // satisfy the rule.
        int spots = 0;
        for (GameObject* o : world.FindGameObjectsWithTag(tag))
            spots += o->GetComponent<game::SpawnObject>() != nullptr;
        if (spots == 0) out.Add(where, std::string("no spawn point tagged \"") + tag + "\"");
    }
}

namespace {
// Whether a walk from one point ends at the other (within reach, on the navigation mesh).
bool Reaches(const engine::Navigation& nav, engine::Vector3 from, engine::Vector3 to) {
    constexpr float kNear = 3.0f; // units from a point to the mesh, and from the walk's end to its goal
    engine::Vector3 a, b;
    // Moves both ends onto the mesh first, as the points themselves may hang above it or stand
    // beside it. An end with no mesh within kNear counts as out of reach.
    if (!nav.SamplePosition(from, kNear, a) || !nav.SamplePosition(to, kNear, b)) return false;
    std::vector<engine::Vector3> corners;
    if (!nav.CalculatePath(a, b, corners) || corners.empty()) return false;
    // A path being returned does not prove arrival, so its last corner is compared with the goal.
    // Height is evened out first: a walk that stops 0.5 short on the ground passes, one 2 short
    // does not.
    engine::Vector3 end = corners.back();
    end.y = b.y;
    return engine::Vector3::Distance(end, b) <= 1.0f;
}
} // namespace

// Needs the Navigation service that CheckContentFolder creates before it loads a stage scene. The
// mesh comes first, then the walks over it, all measured against the "NoMoney" spot as the centre
// of town.
void CheckStageWalks(engine::World& world, const std::string& where, Findings& out) {
    auto* nav = world.service<engine::Navigation>();
    auto* surface = world.FindObjectOfType<engine::NavMeshSurface>();
    if (!nav || !surface) {
        out.Add(where, "no NavMeshSurface: nobody can walk the stage");
        return;
    }
    // An existing mesh is used as it is. Build failing means no walk can succeed, so the function
    // stops at this one finding instead of blaming every truck and tag.
    if (!nav->hasNavMesh() && !nav->Build(*surface)) {
        out.Add(where, surface->gameObject(), "nothing walkable: the navigation mesh is empty");
        return;
    }
    GameObject* meeting = world.FindWithTag("NoMoney");
    if (!meeting) return; // reported by CheckStage
    const engine::Vector3 centre = meeting->transform().position();
    // Each truck is tested on its own, since one cut-off bay is a fault even when the others are
    // reachable. Trucks without a spot are left to CheckDocking.
    for (game::TruckScript* t : world.FindObjectsOfType<game::TruckScript>())
        if (t->dokingSpot && !Reaches(*nav, t->dokingSpot->transform().position(), centre))
            out.Add(where, *t->dokingSpot,
                    "no path from this truck's bay to the rest of the town (the \"NoMoney\" spot)");
    for (const char* tag : {"Money", "LowItem", "MidItem", "HighItem"}) {
        // Here one reachable point per tag is enough, and once it is found no more paths are
        // worked out. A tag with no objects at all leaves any false and is left to CheckStage.
        bool any = false, reached = false;
        for (GameObject* o : world.FindGameObjectsWithTag(tag)) {
            any = true;
            reached = reached || Reaches(*nav, centre, o->transform().position());
        }
        if (any && !reached)
            out.Add(where, std::string("no spawn point tagged \"") + tag + "\" can be walked to");
    }
}

// Checks the names and settings that the other rules and the game look up, in a world with no
// scene loaded.
void CheckProject(engine::World& world, Findings& out) {
    const std::string where = "project.json";
    for (const char* layer : {"Unit", "Tray", "Money"})
        if (world.layers().NameToLayer(layer) < 0) out.Add(where, std::string("no layer \"") + layer + "\"");
    // Undeclared tags are a fault just where the project is strict about them; otherwise this loop
    // reports nothing.
    for (const char* tag : {"Stage", "Money", "LowItem", "MidItem", "HighItem", "Player", "Skin", "NoMoney",
                            "itemspot", "ParentParticle", "unuseableRagdolls"})
        if (world.layers().strict() && !world.layers().IsKnownTag(tag))
            out.Add(where, std::string("the tag \"") + tag + "\" is not declared");
    auto* physics = world.service<engine::PhysicsWorld>();
    // The collision settings live in the physics service, so without it the layer pairs cannot be
    // examined.
    if (!physics) return;
    auto& layers = world.layers();
    // The pairs that must not be set to ignore each other, for example characters with money so
    // that pickups are touched.
    const char* pairs[][2] = {{"Tray", "Tray"}, {"Unit", "Money"}, {"Unit", "Unit"}, {"Unit", "Default"}};
    for (auto& p : pairs) {
        int a = layers.NameToLayer(p[0]), b = layers.NameToLayer(p[1]);
        // A name that gives no layer is skipped, because a negative number must not be used to ask
        // about collisions.
        if (a >= 0 && b >= 0 && physics->GetIgnoreLayerCollision(a, b))
            out.Add(where, std::string("the layers \"") + p[0] + "\" and \"" + p[1] + "\" must meet");
    }
    // "Pickup" is optional, unlike the layers required above: a project without it gets no
    // finding, but one that has it must let it meet "Unit".
    if (int unit = layers.NameToLayer("Unit"), pickup = layers.NameToLayer("Pickup");
        unit >= 0 && pickup >= 0 && physics->GetIgnoreLayerCollision(unit, pickup))
        out.Add(where, "the layers \"Unit\" and \"Pickup\" must meet");
}

} // namespace contentcheck
