// The fifteen skin models of content/templates/skins, built by the real scene builder: each keeps what the
// game relies on (one body tagged "Skin", the animated parts, the truck's free bed) and no two of a kind
// are the same shape in other colours.
#include "content_fixture.h"
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/renderer.h"
#include "engine/ui/sprite.h"
#include "game/ui/prefab_image.h"
#include "game/world/truck_script.h"

#include <cmath>
#include <map>
#include <set>

using namespace gametest;

namespace {

// The names double as template files under skins/ and, for the characters, as part of the
// portrait's texture name.
const char* const kCharacters[] = {"skin_boy",     "skin_girl",   "skin_worker",
                                   "skin_fireman", "skin_doctor", "skin_clerk"};
const char* const kCars[] = {"car_suv",    "car_camaro",    "car_e46", "car_delorean", "car_ae86",
                             "car_hummer", "car_aventador", "car_rx8", "car_truck03"};

// The truck's bed, where the delivered boxes pile: a car keeps it free above its body line.
constexpr float kBedHalfWidth = 1.15f, kBedBack = -2.65f, kBedFront = 1.45f;
constexpr float kBodyLine = 0.7f;  // car body parts stay below this over the bed (the deck's underside)
constexpr float kWheelLine = 0.9f; // wheels and their arches may reach the deck's top, inside the deck
// Slack for float rounding, so that a part lying exactly on a limit passes.
constexpr float kEps = 1e-3f;

// Starts inside out, so the first box added sets both corners. With nothing added lo stays above
// hi, which fails the size checks instead of passing as a model of size zero.
struct Extent3 {
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void Add(const Bounds& b) {
        lo = Vector3::Min(lo, b.min());
        hi = Vector3::Max(hi, b.max());
    }
};

// Looks at the object itself and then up through its parents, so a part hung under a wheel gets
// the wheel's higher limit whatever its own name is.
bool UnderWheel(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().name.starts_with("Wheel")) return true;
    return false;
}

} // namespace

class SkinModels : public ContentFixture {
protected:
    GameObject* Model(const std::string& id) { return Make("skins/" + id, {0, 0, 0}); }
    static std::vector<Renderer*> Renderers(GameObject* o) {
        return o->GetComponentsInChildren<Renderer>(true);
    }
    // The tag has to sit on the renderer's own object; a tagged parent does not count.
    static std::vector<Renderer*> Tagged(GameObject* o) {
        std::vector<Renderer*> out;
        for (Renderer* r : Renderers(o))
            if (r->gameObject().CompareTag("Skin")) out.push_back(r);
        return out;
    }
    static Extent3 ExtentOf(GameObject* o) {
        Extent3 b;
        for (Renderer* r : Renderers(o))
            b.Add(r->bounds());
        return b;
    }
    // The shape of a model without its colours: each part's mesh and box, rounded to 5 cm.
    static std::multiset<std::string> Shape(GameObject* o) {
        // A multiset, because equal parts must count as often as they occur: two identical parts
        // are two entries.
        std::multiset<std::string> s;
        // Multiplying by 20 turns 5 cm into one unit: 0.32 gives 6.4 and rounds to 6, while 0.34
        // gives 6.8 and rounds to 7. Small shifts mostly vanish, though two values on either side
        // of a rounding edge still differ.
        auto q = [](float v) { return std::to_string(std::lround(v * 20)); };
        for (Renderer* r : Renderers(o)) {
            Bounds b = r->bounds();
            s.insert(r->mesh + q(b.center.x) + "," + q(b.center.y) + "," + q(b.center.z) + "/" +
                     q(b.size().x) + "," + q(b.size().y) + "," + q(b.size().z));
        }
        return s;
    }
    void ExpectNoPhysicsOrScripts(GameObject* o) {
        EXPECT_TRUE(o->GetComponentsInChildren<Collider>(true).empty()) << "colliders";
        EXPECT_TRUE(o->GetComponentsInChildren<Rigidbody>(true).empty()) << "bodies";
    }
};

TEST_F(SkinModels, CharactersCarryTheAnimatedPartsOneBodyAndAPortrait) {
    // Errors already present are kept aside, and the comparison at the end then shows only what
    // the models add.
    const std::string before = Errors(); // the fixture's game manager finds no save file
    for (const char* id : kCharacters) {
        SCOPED_TRACE(id);
        GameObject* m = Model(id);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->GetComponent<Animator>() && m->GetComponent<Animator>()->controller) << "animator";
        EXPECT_TRUE(m->GetComponent<AnimationController>());
        EXPECT_TRUE(m->GetComponent<BlobShadow>());
        PrefabImage* portrait = m->GetComponent<PrefabImage>();
        ASSERT_TRUE(portrait && portrait->resource) << "portrait sprite";
        EXPECT_EQ(portrait->resource->renderTexture, std::string("skin_") + id) << "drawn from the model";
        // Only direct children are collected, so a part moved deeper into the hierarchy counts as
        // missing.
        std::set<std::string> parts;
        for (Transform* c : m->transform().children())
            parts.insert(c->gameObject().name);
        for (const char* part : {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR", "Hands"})
            EXPECT_TRUE(parts.count(part)) << "no " << part;
        GameObject* hands = nullptr;
        for (Transform* c : m->transform().children())
            if (c->gameObject().name == "Hands") hands = &c->gameObject();
        ASSERT_TRUE(hands);
        EXPECT_EQ(hands->transform().childCount(), 0) << "the carried stack's holder goes there";
        EXPECT_TRUE(hands->components().empty());
        std::vector<Renderer*> body = Tagged(m);
        // Fatal, because the next line reads body[0].
        ASSERT_EQ(body.size(), 1u) << "exactly one body tagged Skin";
        EXPECT_TRUE(dynamic_cast<SkinnedMeshRenderer*>(body[0])) << "the body is a skinned mesh";
        ExpectNoPhysicsOrScripts(m);
        Extent3 b = ExtentOf(m);
        EXPECT_NEAR(b.lo.y, 0, 0.06) << "stands on its feet";
        EXPECT_GT(b.hi.y, 1.75f);
        EXPECT_LE(b.hi.y, 2.1f) << "about 1.8 tall, a hat at most 0.3 more";
        // The farther of the two sides counts: a model from -0.6 to 0.5 reaches 0.6 from its
        // middle, so a lopsided one cannot hide behind its total width.
        EXPECT_LE(std::max(-b.lo.x, b.hi.x), 0.65f) << "within the player's capsule, arms a little out";
        EXPECT_LE(std::max(-b.lo.z, b.hi.z), 0.6f);
        // Removed and flushed at once, so each model is built in a world without the one before
        // it.
        world.Destroy(m);
        world.FlushDestroyed();
    }
    EXPECT_EQ(Errors(), before);
}

TEST_F(SkinModels, CharactersPlayTheRunClipOnTheirOwnParts) {
    for (const char* id : kCharacters) {
        SCOPED_TRACE(id);
        GameObject* m = Model(id);
        ASSERT_TRUE(m);
        // The resting pose is noted by part name before the clip starts, so the angles below
        // measure what the animation did.
        std::map<std::string, Quaternion> pose;
        for (Transform* c : m->transform().children())
            pose[c->gameObject().name] = c->localRotation();
        m->GetComponent<Animator>()->SetFloat("Speed", 1);
        Run(0.3f);
        int swung = 0;
        for (Transform* c : m->transform().children()) {
            const std::string& n = c->gameObject().name;
            // The comparison adds 1 for each limb turned more than 5 degrees from rest, so the
            // total also shows how many hang still.
            if (n.starts_with("Arm") || n.starts_with("Leg"))
                swung += Quaternion::Angle(pose[n], c->localRotation()) > 5;
        }
        EXPECT_EQ(swung, 4) << "both arms and both legs swing";
        world.Destroy(m);
        world.FlushDestroyed();
    }
}

TEST_F(SkinModels, CarsAreModelsThatLeaveTheBedFree) {
    const std::string before = Errors();
    for (const char* id : kCars) {
        SCOPED_TRACE(id);
        GameObject* m = Model(id);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->components().empty()) << "a model only";
        EXPECT_TRUE(m->GetComponentsInChildren<Animator>(true).empty());
        ExpectNoPhysicsOrScripts(m);
        std::vector<Renderer*> body = Tagged(m);
        ASSERT_EQ(body.size(), 1u) << "exactly one main paint tagged Skin";
        EXPECT_TRUE(dynamic_cast<MeshRenderer*>(body[0]));
        EXPECT_FALSE(body[0]->transparent());
        Extent3 b = ExtentOf(m);
        EXPECT_NEAR(b.lo.y, 0, 0.02) << "wheels on the ground";
        EXPECT_LE(b.hi.y, 2.3f);
        EXPECT_GE(b.lo.x, -1.25f - kEps);
        EXPECT_LE(b.hi.x, 1.25f + kEps);
        EXPECT_GE(b.lo.z, -3.4f - kEps);
        EXPECT_LE(b.hi.z, 3.6f + kEps);
        for (Renderer* r : Renderers(m)) {
            Bounds rb = r->bounds();
            // A part is over the bed when its box overlaps the bed's rectangle in both x and z.
            // The margin makes touching not count: a part starting at z = 1.45, right at the bed's
            // front edge, is left out and may be as tall as a cab.
            const bool overBed = rb.min().x < kBedHalfWidth - kEps && rb.max().x > -kBedHalfWidth + kEps &&
                                 rb.min().z < kBedFront - kEps && rb.max().z > kBedBack + kEps;
            if (!overBed) continue;
            // A part whose top is at 0.8 passes under a wheel, where the limit is 0.9, and fails
            // as bodywork, where it is 0.7.
            EXPECT_LE(rb.max().y, (UnderWheel(r->gameObject()) ? kWheelLine : kBodyLine) + kEps)
                << r->gameObject().name << " rises into the bed";
        }
        world.Destroy(m);
        world.FlushDestroyed();
    }
    EXPECT_EQ(Errors(), before);
}

TEST_F(SkinModels, ACarDressesTheTruckAndGivesItsPaint) {
    for (const char* id : kCars) {
        SCOPED_TRACE(id);
        GameObject* t = Make("trucks/Truck", {0, 0, 0});
        ASSERT_TRUE(t);
        auto* truck = t->GetComponent<TruckScript>();
        // The template itself goes to SkinInit, not a placed copy, so its paint can be compared
        // with what the truck ends up with.
        GameObject* car = world.GetTemplate(std::string("skins/") + id);
        ASSERT_TRUE(car && truck && truck->skin);
        truck->SkinInit(car);
        std::vector<Renderer*> body = Tagged(t);
        // Counted over the whole truck after dressing, so a second body tagged Skin left beside
        // the car's would fail here.
        ASSERT_EQ(body.size(), 1u) << "one body on the truck";
        EXPECT_EQ(truck->bodyColor, Tagged(car)[0]->materialColor()) << "the truck takes the car's paint";
        // Compared with both the template and the body now on the truck, so the stored colour, the
        // source and what is shown must all agree.
        EXPECT_EQ(truck->bodyColor, body[0]->materialColor());
        EXPECT_TRUE(truck->dokingSpot && !truck->camPosForSave.empty()) << "bay and camera marks stay";
        world.Destroy(t);
        world.FlushDestroyed();
    }
}

TEST_F(SkinModels, NoTwoOfAKindAreTheSameShape) {
    const std::vector<std::vector<const char*>> kinds = {{std::begin(kCharacters), std::end(kCharacters)},
                                                         {std::begin(kCars), std::end(kCars)}};
    for (const auto& kind : kinds) {
        std::vector<std::pair<std::string, std::multiset<std::string>>> shapes;
        for (const char* id : kind) {
            GameObject* t = world.GetTemplate(std::string("skins/") + id);
            ASSERT_TRUE(t) << id;
            GameObject* m = world.Instantiate(*t);
            // Models are measured one at a time at the same default place, so equal parts get
            // equal boxes.
            shapes.push_back({id, Shape(m)});
            world.Destroy(m);
        }
        world.FlushDestroyed();
        // Each pair is compared once: 15 pairs for the six characters and 36 for the nine cars.
        for (size_t i = 0; i < shapes.size(); ++i)
            for (size_t j = i + 1; j < shapes.size(); ++j) {
                const auto& a = shapes[i].second;
                const auto& b = shapes[j].second;
                std::vector<std::string> common;
                // Needs both ranges sorted, which a multiset provides. A part found three times in
                // one and twice in the other counts as two in common.
                std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
                // Dividing by the larger count means a plain model whose parts all recur in a much
                // richer one is not called the same. With 20 parts in the larger, 11 shared give
                // 0.55 and pass, while 12 give 0.6 and fail.
                const size_t larger = std::max(a.size(), b.size());
                // The characters share the skeleton's head, hands and eyes; the rest must differ.
                EXPECT_LT(static_cast<float>(common.size()) / static_cast<float>(larger), 0.6f)
                    << shapes[i].first << " and " << shapes[j].first << " share " << common.size() << " of "
                    << larger << " parts";
            }
    }
}
