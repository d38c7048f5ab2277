// The four truck colours stay apart for everyone: a table of CIEDE2000 distances between every pair after
// simulating protanopia, deuteranopia and tritanopia (Machado, Oliveira and Fernandes 2009, full
// severity, on linear RGB); and each stage hands them out so that no two trucks look alike.
#include "content_fixture.h"
#include "game/world/team_colors.h"

#include <cmath>
#include <cstdio>

using namespace gametest;

namespace {

using engine::Color;

struct Sight {
    const char* name;
    float m[3][3];
    float minDistance; // the smallest CIEDE2000 distance any pair must keep
};
// CIEDE2000 of 10 or more is an obvious difference at a glance; tritanopia is rare and Okabe-Ito's blue
// and green sit closer for it.
constexpr Sight kSights[] = {
    {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 25},
    {"protanopia",
     {{0.152286f, 1.052583f, -0.204868f},
      {0.114503f, 0.786281f, 0.099216f},
      {-0.003882f, -0.048116f, 1.051998f}},
     15},
    {"deuteranopia",
     {{0.367322f, 0.860646f, -0.227968f},
      {0.280085f, 0.672501f, 0.047413f},
      {-0.011820f, 0.042940f, 0.968881f}},
     15},
    {"tritanopia",
     {{1.255528f, -0.076749f, -0.178779f},
      {-0.078411f, 0.930809f, 0.147602f},
      {0.004733f, 0.691367f, 0.303900f}},
     10},
};

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float ToSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}
Color Simulate(const Sight& s, Color c) {
    const float l[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = ToSrgb(s.m[i][0] * l[0] + s.m[i][1] * l[1] + s.m[i][2] * l[2]);
    return {out[0], out[1], out[2], 1};
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation).
float Ciede2000(game::Lab p, game::Lab q) {
    const double rad = engine::kPi / 180.0;
    auto deg = [](double y, double x) {
        double h = std::atan2(y, x) * 180.0 / engine::kPi;
        return h < 0 ? h + 360 : h;
    };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cb = (c1 + c2) / 2;
    const double g = 0.5 * (1 - std::sqrt(std::pow(cb, 7) / (std::pow(cb, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    const double h1 = deg(p.b, a1), h2 = deg(q.b, a2);
    double dh = 0;
    if (c1p * c2p != 0)
        dh = std::abs(h2 - h1) <= 180 ? h2 - h1 : (h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 + 360);
    const double dL = q.L - p.L, dC = c2p - c1p, dH = 2 * std::sqrt(c1p * c2p) * std::sin(dh / 2 * rad);
    const double lb = (p.L + q.L) / 2, cbp = (c1p + c2p) / 2;
    double hb = h1 + h2;
    if (c1p * c2p != 0)
        hb = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2
                                      : (h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2);
    const double t = 1 - 0.17 * std::cos((hb - 30) * rad) + 0.24 * std::cos(2 * hb * rad) +
                     0.32 * std::cos((3 * hb + 6) * rad) - 0.20 * std::cos((4 * hb - 63) * rad);
    const double dTheta = 30 * std::exp(-std::pow((hb - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cbp, 7) / (std::pow(cbp, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lb - 50, 2) / std::sqrt(20 + std::pow(lb - 50, 2));
    const double sc = 1 + 0.045 * cbp, sh = 1 + 0.015 * cbp * t, rt = -std::sin(2 * dTheta * rad) * rc;
    return static_cast<float>(std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                                        rt * (dC / sc) * (dH / sh)));
}
float Distance(const Sight& s, Color a, Color b) {
    return Ciede2000(game::ToLab(Simulate(s, a)), game::ToLab(Simulate(s, b)));
}

class TruckColours : public ContentFixture {
protected:
    std::vector<Color> Palette() {
        GameObject* t = world.GetTemplate("trucks/Truck");
        EXPECT_TRUE(t) << Errors();
        return t ? t->GetComponent<TruckScript>()->teamColors : std::vector<Color>{};
    }
};

TEST_F(TruckColours, TheFourStayApartUnderTheCommonColourBlindnesses) {
    const std::vector<Color> palette = Palette();
    ASSERT_EQ(palette.size(), 4u);
    // A known pair from Sharma, Wu and Dalal's test data keeps the formula honest.
    EXPECT_NEAR(Ciede2000({50, 2.6772f, -79.7751f}, {50, 0, -82.7485f}), 2.0425f, 1e-3f);
    for (const Sight& s : kSights) {
        std::printf("[colours] %-12s", s.name);
        float worst = 1e9f;
        for (size_t i = 0; i < palette.size(); ++i)
            for (size_t j = i + 1; j < palette.size(); ++j) {
                const float d = Distance(s, palette[i], palette[j]);
                std::printf("  %zu-%zu %5.1f", i, j, d);
                worst = std::min(worst, d);
                EXPECT_GE(d, s.minDistance) << s.name << ": colours " << i << " and " << j;
            }
        std::printf("  smallest %5.1f\n", worst);
    }
    // The old rivals' violet and purple would not pass.
    EXPECT_LT(Distance(kSights[1], Color::Hex(0x9D82B3), Color::Hex(0xC5A3E0)), kSights[1].minDistance);
}

TEST_F(TruckColours, AStageGivesEachTruckItsOwnColourAndThePlayerTheFirst) {
    const std::vector<Color> palette = Palette();
    ASSERT_EQ(palette.size(), 4u);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        world.random().Seed(seed);
        std::vector<TruckScript*> trucks;
        for (int i = 0; i < 4; ++i) {
            GameObject* o = Make("trucks/Truck", {i * 5.0f, 0, 100.0f * seed});
            ASSERT_TRUE(o);
            trucks.push_back(o->GetComponent<TruckScript>());
        }
        CharacterStats* me = MakeCarrier("Me", &playerKind, {0, 0, 100.0f * seed - 10});
        me->truck = trucks[0];
        gm->player = &me->gameObject();
        for (TruckScript* t : trucks)
            t->SkinInit(nullptr); // the player's first, as the game manager does
        EXPECT_TRUE(trucks[0]->ownerColor == palette[0]);
        for (size_t i = 0; i < trucks.size(); ++i) {
            EXPECT_TRUE(trucks[i]->ownerColor == trucks[i]->bodyColor);
            EXPECT_NE(std::find(palette.begin(), palette.end(), trucks[i]->ownerColor), palette.end());
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(trucks[i]->ownerColor == trucks[j]->ownerColor) << i << " and " << j;
            // The bay wears the owner's colour; only the player's truck shows its marker.
            EXPECT_TRUE(trucks[i]->ownerParts[0]->materialColor() == trucks[i]->ownerColor);
            ASSERT_TRUE(trucks[i]->ownerMarker);
            EXPECT_EQ(trucks[i]->ownerMarker->activeSelf(), i == 0);
        }
        for (TruckScript* t : trucks)
            world.Destroy(&t->gameObject());
        world.Destroy(&me->gameObject());
        world.Step(kDt);
    }
}

TEST_F(TruckColours, APaintedCarSkinMakesThePlayerTheNearestTeamColourAndTheRivalsAvoidIt) {
    const std::vector<Color> palette = Palette();
    ASSERT_EQ(palette.size(), 4u);
    // A car model painted a deep sky blue.
    GameObject* car = world.CreateGameObject("Car");
    car->SetActive(false);
    GameObject* paint = world.CreateGameObject("Paint", &car->transform());
    paint->SetTag("Skin");
    paint->AddComponent<engine::MeshRenderer>()->SetMaterialColor(Color::Hex(0x3FA0E0));
    std::vector<TruckScript*> trucks;
    for (int i = 0; i < 4; ++i)
        trucks.push_back(Make("trucks/Truck", {i * 5.0f, 0, 0})->GetComponent<TruckScript>());
    GameObject* player = Make("characters/Player", {0, 0, -10});
    ASSERT_TRUE(player);
    auto* me = player->GetComponent<CharacterStats>();
    me->truck = trucks[0];
    gm->player = player;
    trucks[0]->SkinInit(car);
    for (int i = 1; i < 4; ++i)
        trucks[static_cast<size_t>(i)]->SkinInit(nullptr);
    EXPECT_TRUE(trucks[0]->bodyColor == Color::Hex(0x3FA0E0)); // the skin keeps its paint
    EXPECT_TRUE(trucks[0]->ownerColor == palette[1]);          // and the player is sky blue
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(trucks[static_cast<size_t>(i)]->ownerColor == palette[1]) << i;
    // The ring at the player's feet takes the same colour.
    world.Step(kDt);
    GameObject* ring =
        player->transform().Find("TeamRing") ? &player->transform().Find("TeamRing")->gameObject() : nullptr;
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->GetComponent<engine::MeshRenderer>()->materialColor() == palette[1]);
}

} // namespace
