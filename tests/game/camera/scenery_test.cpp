// Building fronts and obstacles that turn see-through while they hide the player's character.
#include "scenery_fixture.h"

using namespace gametest;

using Scenery = SceneryFixture;

TEST_F(Scenery, AFrontWithoutShopMeshesTakesEveryMeshButTheTwoLogos) {
    FrontTransparents* f = MakeFront(-4);
    ASSERT_EQ(f->aboutShops.size(), 2u);
    EXPECT_EQ(f->aboutShops[0]->name(), "FrontLeft");
    EXPECT_EQ(f->aboutShops[1]->name(), "FrontRight");
}

TEST_F(Scenery, AFrontBetweenTheCameraAndThePlayerTurnsSeeThroughAndBack) {
    FrontTransparents* f = MakeFront(-1.5f);
    Frames(2);
    using V = std::vector<const engine::Material*>;
    EXPECT_EQ(Materials(f), (V{&shopClear, &shopClear, &logoClear, &logoClear}));
    // The player walks out from behind it: the ray's first hit is the player.
    player->transform().SetPosition({15, 0, 0});
    PlaceCamera();
    Frames(2);
    EXPECT_EQ(Materials(f), (V{&shopOriginal, &shopOriginal, &logoOriginal, &logoOriginal}));
}

TEST_F(Scenery, AFrontBeyondThePlayerKeepsItsNormalLook) {
    FrontTransparents* f = MakeFront(3);
    for (auto& r : f->aboutShops)
        r->SetMaterial(&shopClear); // as if it had hidden the player before
    Frames(2);
    EXPECT_EQ(f->aboutShops[0]->sharedMaterial(), &shopOriginal);
    EXPECT_EQ(f->buildingLogo[1]->sharedMaterial(), &logoOriginal);
}

TEST_F(Scenery, ARayThatHitsNothingLeavesTheMaterials) {
    FrontTransparents* f = MakeFront(-1.5f);
    Frames(2);
    ASSERT_EQ(f->aboutShops[0]->sharedMaterial(), &shopClear);
    // The player's own collider off and the player far off to the side: the ray finds nothing.
    player->GetComponent<engine::CapsuleCollider>()->SetEnabled(false);
    player->transform().SetPosition({40, 0, 0});
    PlaceCamera();
    Frames(2);
    EXPECT_EQ(f->aboutShops[0]->sharedMaterial(), &shopClear);
}

TEST_F(Scenery, TheFrontHidesJustBeyondTwoUnitsPastItButNotAtTwo) {
    FrontTransparents* f = MakeFront(-4);
    Frames(1);
    player->transform().SetPosition({0, 0, -2}); // exactly 2 units past the front
    Frames(1);
    EXPECT_TRUE(AllShown(f, true));
    player->transform().SetPosition({0, 0, -1.99f});
    Frames(1);
    EXPECT_TRUE(AllShown(f, false));
    const auto hidden = Materials(f);
    player->transform().SetPosition({0, 0, -2.5f});
    player->GetComponent<engine::CapsuleCollider>()->SetEnabled(false);
    camera->transform().SetPosition({50, 50, 50}); // looking nowhere near the front: no hit
    Frames(1);
    EXPECT_TRUE(AllShown(f, true));
    EXPECT_EQ(Materials(f), hidden); // shown again with the materials it last had
}

TEST_F(Scenery, FrontsWorkInEveryStateObstaclesOnlyInPlay) {
    FrontTransparents* f = MakeFront(-1.5f);
    // A lamp post nearer the camera than the front: the ray's first hit.
    GameObject* o = world.CreateGameObject("Obstacle");
    o->SetActive(false);
    o->transform().SetPosition({0, 0, -3});
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->center = {0, 2.5f, 0};
    box->size = {2, 5, 0.5f};
    auto* mesh = o->AddComponent<engine::MeshRenderer>();
    mesh->SetMaterial(&shopOriginal);
    auto* obstacle = o->AddComponent<ObstacleScript>();
    obstacle->mesh = mesh;
    obstacle->transparent = &shopClear;
    o->SetActive(true);
    EXPECT_EQ(obstacle->original, &shopOriginal);
    ASSERT_EQ(gm->State(), GameState::Start);
    Frames(2);
    EXPECT_EQ(mesh->sharedMaterial(), &shopOriginal);             // not in play: unchanged
    EXPECT_EQ(f->aboutShops[0]->sharedMaterial(), &shopOriginal); // the front works, and is not first
    gm->SetState(GameState::Play);
    Frames(2);
    EXPECT_EQ(mesh->sharedMaterial(), &shopClear);
    // Out of play again: the obstacle keeps its last material even once it no longer hides anything.
    gm->SetState(GameState::End);
    o->transform().SetPosition({20, 0, -2});
    Frames(2);
    EXPECT_EQ(mesh->sharedMaterial(), &shopClear);
    gm->SetState(GameState::Play);
    Frames(2);
    EXPECT_EQ(mesh->sharedMaterial(), &shopOriginal);
}
