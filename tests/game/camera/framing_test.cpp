// What the game's own follow camera (the "Game" scene's CameraMove and camera) shows at phone sizes:
// how many 4-unit town cells fit across the screen at the player's depth, and how tall the player's
// character stands on screen. The figures are printed so that tuning can be compared.
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/camera/camera_move.h"
#include "game/characters/player_controller.h"
#include "game/flow/game_fixture.h"

#include <cstdio>

namespace gametest {
namespace {

constexpr float kCell = 4; // world units of one map cell

struct Framing {
    float cellsAtPlayer = 0; // across the screen, on the ground at the player's screen row
    float cellsAtBottom = 0; // across the screen's bottom row
    float northReach = 0;    // world units from the player to the ground at the screen's top (or -1: sky)
    float southReach = 0;    // world units from the player to the ground at the screen's bottom
    float playerPixels = 0;  // height of the character's meshes on screen
};

class CameraFraming : public GameTest {
protected:
    engine::Screen screen;
    CameraMove* move = nullptr;
    engine::Camera* camera = nullptr;
    GameObject* player = nullptr;

    void SetUp() override {
        world.SetContentDir(HT_CONTENT_DIR);
        world.SetService<engine::Screen>(&screen);
        ASSERT_TRUE(world.LoadSceneNow("Game")) << Errors();
        move = world.FindObjectOfType<CameraMove>(true);
        ASSERT_TRUE(move);
        camera = move->GetComponent<engine::Camera>();
        ASSERT_TRUE(camera);
        auto* controller = world.FindObjectOfType<PlayerController>(true);
        ASSERT_TRUE(controller);
        player = &controller->gameObject();
        player->SetActive(true);
        controller->Init(nullptr); // dressed in its default body, as at the start of a stage
        player->transform().SetPosition({0, 0, 0});
    }

    // Where a screen point's ray meets the ground (y = 0); false when it points at the sky.
    bool Ground(float x, float y, Vector3& at) const {
        engine::Ray r = camera->ScreenPointToRay({x, y, 0});
        if (r.direction.y >= -1e-4f) return false;
        at = r.origin + r.direction * (-r.origin.y / r.direction.y);
        return true;
    }

    Framing Measure(int width, int height) {
        screen.width = width;
        screen.height = height;
        const Vector3 p = player->transform().position();
        move->transform().SetPosition(p + Vector3{0, move->offsetY, -move->offsetZ});
        move->transform().LookAt(p);
        Framing f;
        const float row = camera->WorldToScreenPoint(p).y;
        Vector3 a, b;
        if (Ground(0, row, a) && Ground(static_cast<float>(width), row, b))
            f.cellsAtPlayer = Vector3::Distance(a, b) / kCell;
        if (Ground(0, 0.5f, a) && Ground(static_cast<float>(width), 0.5f, b)) {
            f.cellsAtBottom = Vector3::Distance(a, b) / kCell;
            f.southReach = p.z - a.z;
        }
        f.northReach = Ground(width / 2.0f, height - 0.5f, a) ? a.z - p.z : -1;
        float lo = 1e9f, hi = -1e9f;
        std::vector<engine::Bounds> parts;
        for (auto* r : player->GetComponentsInChildren<engine::MeshRenderer>())
            parts.push_back(r->bounds());
        for (auto* r : player->GetComponentsInChildren<engine::SkinnedMeshRenderer>())
            parts.push_back(r->bounds());
        for (const engine::Bounds& bb : parts) {
            for (int i = 0; i < 8; ++i) {
                Vector3 c = bb.center + Vector3{(i & 1) ? bb.extents.x : -bb.extents.x,
                                                (i & 2) ? bb.extents.y : -bb.extents.y,
                                                (i & 4) ? bb.extents.z : -bb.extents.z};
                float y = camera->WorldToScreenPoint(c).y;
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        }
        f.playerPixels = hi - lo;
        std::printf("[framing] %dx%d fov %.0f offsetY %.1f offsetZ %.1f: %.2f cells across at the player, "
                    "%.2f at the bottom edge, ground %.1f units north and %.1f south of the player, "
                    "player %.0f px tall\n",
                    width, height, camera->fieldOfView, move->offsetY, move->offsetZ, f.cellsAtPlayer,
                    f.cellsAtBottom, f.northReach, f.southReach, f.playerPixels);
        return f;
    }
};

TEST_F(CameraFraming, APhoneScreenShowsFiveCellsAcrossAndAPlayerYouCanFollow) {
    struct Case {
        int width, height;
        float minPlayerPixels; // the character must stay a clear figure, not a speck
    };
    for (Case c : {Case{720, 1280, 48}, Case{1080, 1920, 72}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Framing f = Measure(c.width, c.height);
        EXPECT_GE(f.cellsAtPlayer, 5.0f);
        EXPECT_GE(f.cellsAtBottom, 3.0f);      // the street the player walks toward the camera
        EXPECT_GE(f.southReach, 2.5f * kCell); // the next corner behind the player
        EXPECT_GE(f.northReach, 4.0f * kCell); // and ahead
        EXPECT_GE(f.playerPixels, c.minPlayerPixels);
        EXPECT_LE(f.playerPixels, c.height * 0.12f);
    }
}

} // namespace
} // namespace gametest
