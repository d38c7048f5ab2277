// A stage dresses its trucks and characters as it starts: the player's truck in the chosen car skin with
// that skin's paint, the player in the chosen character skin, each rival's truck in the default model
// painted a colour of its own, and each rival in its truck's colour.
#include "engine/render/renderer.h"
#include "game/ui/storage_button_group.h"
#include "stage_play.h"

using namespace gametest;

namespace {

// The model a truck or character wears: the one copy below its model holder.
GameObject* Worn(Transform& holder) {
    EXPECT_EQ(holder.childCount(), 1)
        << holder.gameObject().name << " wears " << holder.childCount() << " models";
    return holder.childCount() > 0 ? &holder.children()[0]->gameObject() : nullptr;
}
bool CopyOf(const GameObject& o, const GameObject& templ) {
    return o.name == templ.name + "(Clone)";
}
// The body: the first renderer below an object that is tagged "Skin".
template <class R>
R* Body(GameObject& o) {
    for (R* r : o.GetComponentsInChildren<R>(true))
        if (r->gameObject().CompareTag("Skin")) return r;
    return nullptr;
}

using Dressing = StagePlay;

TEST_F(Dressing, TheChosenSkinsForThePlayerAndATruckColourOfItsOwnForEachRival) {
    SaveData save;
    save.tutorialDone = true;
    save.carSkinOpenMask = save.carSkinGetMask = 1 << 2;
    save.curCarSkinIndex = 2;
    save.skinOpenMask = save.skinGetMask = 1 << 1;
    save.curSkinIndex = 1;
    ASSERT_NO_FATAL_FAILURE(Boot(save));
    ASSERT_NO_FATAL_FAILURE(PlayNextStage());
    GameObject* car = gm()->car ? gm()->car->currentSkin() : nullptr;
    GameObject* outfit = gm()->skin ? gm()->skin->currentSkin() : nullptr;
    ASSERT_TRUE(car && outfit) << "the saved skins are not selected";

    TruckScript* mine = player()->truck.get();
    ASSERT_TRUE(mine && mine->skin);
    GameObject* model = Worn(mine->skin->transform());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(CopyOf(*model, *car)) << model->name;
    MeshRenderer* paint = Body<MeshRenderer>(*car);
    ASSERT_NE(paint, nullptr);
    EXPECT_TRUE(mine->bodyColor == paint->materialColor()) << "the car skin's paint";
    EXPECT_TRUE(Body<MeshRenderer>(*model)->materialColor() == paint->materialColor());
    // The player wears the chosen outfit, in its own colours.
    auto* pc = player()->GetComponent<PlayerController>();
    ASSERT_TRUE(pc && pc->skin);
    bool wearsIt = false;
    for (Transform* t = &pc->skin->transform(); t && !wearsIt; t = t->parent())
        wearsIt = CopyOf(t->gameObject(), *outfit);
    EXPECT_TRUE(wearsIt) << "the player is not dressed in " << outfit->name;
    EXPECT_TRUE(pc->skin->materialColor() == Body<SkinnedMeshRenderer>(*outfit)->materialColor());

    std::vector<Color> worn{mine->ownerColor};
    for (size_t i = 0; i < stage()->Ais.size(); ++i) {
        AiBehaviour* r = rival(i);
        SCOPED_TRACE(r->gameObject().name);
        TruckScript* t = r->stats->truck.get();
        ASSERT_TRUE(t && t != mine && t->skin);
        GameObject* m = Worn(t->skin->transform());
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(CopyOf(*m, *t->defaltSkin)) << m->name;
        MeshRenderer* body = Body<MeshRenderer>(*m);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->materialColor() == t->bodyColor) << "the truck is not painted";
        EXPECT_TRUE(r->meshColor == t->bodyColor);
        auto* dress = Body<Renderer>(r->gameObject());
        ASSERT_NE(dress, nullptr);
        EXPECT_TRUE(dress->materialColor() == t->bodyColor) << "the rival does not wear its truck's colour";
        for (const Color& c : worn)
            EXPECT_FALSE(c == t->bodyColor) << "two trucks alike";
        worn.push_back(t->bodyColor);
    }
}

} // namespace
