// The scenery props: the door, the promotional gate that opens on an upward swipe, and the bumper.
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "game/camera/props.h"
#include "game/input/multi_touch.h"
#include "scenery_fixture.h"

using namespace gametest;

using Props = SceneryFixture;

TEST_F(Props, ADoorTakesItsOwnColliderAndOpens) {
    GameObject* d = world.CreateGameObject("Door");
    auto* wall = d->AddComponent<engine::BoxCollider>();
    GameObject* other = world.CreateGameObject("Elsewhere");
    auto* door = d->AddComponent<DoorScript>();
    EXPECT_EQ(door->col.get(), wall);
    door->col = other->AddComponent<engine::BoxCollider>(); // a scene value is replaced on creation...
    GameObject* d2 = world.CreateGameObject("Door2");
    // While the object is inactive the door has not woken yet, so the stray collider assigned
    // below is in place before activation. That reproduces a value loaded from a scene.
    d2->SetActive(false);
    auto* wall2 = d2->AddComponent<engine::BoxCollider>();
    auto* door2 = d2->AddComponent<DoorScript>();
    door2->col = other->GetComponent<engine::BoxCollider>();
    d2->SetActive(true);
    EXPECT_EQ(door2->col.get(), wall2); // ...with the door's own
    door2->OpenDoor();
    EXPECT_FALSE(wall2->enabled());
    // A door without a collider says so and opening it does nothing.
    lines.clear();
    auto* bare = world.CreateGameObject("BareDoor")->AddComponent<DoorScript>();
    bare->OpenDoor();
    EXPECT_TRUE(Logged("DoorScript on BareDoor has no collider"));
}

// Puts a gate with a bar and a blocking collider beside the main camera. Fingers go in through
// touch, the MultiTouch on the camera reads them, and the gate reacts to that reader, so a test
// drives the whole chain by stepping frames.
class Gate : public SceneryFixture {
protected:
    void SetUp() override {
        SceneryFixture::SetUp();
        screen.dpi = 400; // swipe threshold 100 pixels
        world.SetService<engine::Screen>(&screen);
        touch.Attach(world);
        reader = camera->gameObject().AddComponent<MultiTouch>();
        GameObject* g = world.CreateGameObject("Gate");
        bar = world.CreateGameObject("Bar", &g->transform());
        // The tilted heading is set before the gate's first frame because the gate records the
        // bar's rotation as its closed pose. A non-zero heading also exposes a swing that would
        // overwrite it.
        bar->transform().SetRotation(Quaternion::Euler(0, 30, 0));
        door = g->AddComponent<engine::BoxCollider>();
        gate = g->AddComponent<ForAD>();
        gate->Bar = bar;
        gate->Door = door;
        world.Step(kDt);
    }
    // touch belongs to this class and is destroyed before the base fixture's world, so it is
    // detached while both still exist.
    void TearDown() override { touch.Detach(); }
    // Press, move and release each get a frame of their own, and one more frame follows the
    // release before the caller checks the result.
    void SwipeFrames(Vector2 from, Vector2 to) {
        touch.FingerDown(1, 1, from, world.time());
        world.Step(kDt);
        touch.FingerMove(1, 1, to, world.time());
        world.Step(kDt);
        touch.FingerUp(1, 1, to, world.time());
        world.Step(kDt);
        world.Step(kDt);
    }
    static constexpr float kDt = 1.0f / 60;
    engine::Screen screen;
    engine::TouchInput touch{&world.log()};
    MultiTouch* reader = nullptr;
    GameObject* bar = nullptr;
    engine::BoxCollider* door = nullptr;
    ForAD* gate = nullptr;
};

TEST_F(Gate, FindsTheReaderOnTheMainCamera) {
    EXPECT_EQ(gate->mt.get(), reader);
    EXPECT_TRUE(gate->original == Quaternion::Euler(0, 30, 0));
}

TEST_F(Gate, AnUpwardSwipeOpensItOnlyWithEnoughSidewaysTravel) {
    struct Case {
        const char* what;
        Vector2 to;
        bool opens;
    };
    // The opening swipe has to stay last: the gate's timer remains above zero once it has opened,
    // which would fail the timer check of a closed case after it. From (500, 500) that swipe
    // travels 200 pixels left and 400 up, while the second case stops at exactly 100 sideways and
    // does not count.
    const Case cases[] = {
        {"straight up", {500, 1500}, false},      {"up but only 100 pixels sideways", {600, 1500}, false},
        {"sideways and down", {900, 300}, false}, {"flat sideways", {900, 500}, false},
        {"up and to the left", {300, 900}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        SwipeFrames({500, 500}, c.to);
        EXPECT_EQ(Logged("광고용 문 열림"), c.opens);
        EXPECT_EQ(gate->timer > 0, c.opens);
    }
}

TEST_F(Gate, TheBarSwingsUpOverTwoSecondsThenTheWayIsOpen) {
    gate->StartCoroutine(gate->CoGateOpen(2));
    // The routine's first step runs at once; then one step a frame until the clock reaches 2 s.
    float clock = kDt;
    // The swing is linear at 45 degrees a second, so the first step of 1/60 s already gives 0.75
    // degrees.
    EXPECT_NEAR(Quaternion::Angle(gate->original, bar->transform().rotation()), 90 * clock / 2, 0.05f);
    while (clock < 2) {
        world.Step(kDt);
        clock += kDt;
        EXPECT_NEAR(Quaternion::Angle(gate->original, bar->transform().rotation()),
                    90 * std::min(clock, 2.0f) / 2, 0.05f);
        // The collider must still block on the pass that reaches two seconds; it goes off one
        // frame later.
        EXPECT_TRUE(door->enabled());
        // It turns about its own x axis: the heading of 30 degrees stays.
        EXPECT_GT(Vector3::Dot(bar->transform().right(), Quaternion::Euler(0, 30, 0) * Vector3::right()),
                  0.9999f);
    }
    // The quarter turn is multiplied on the right so that it applies in the bar's own frame, after
    // the heading.
    const Quaternion open = Quaternion::Euler(0, 30, 0) * Quaternion::AngleAxis(90, Vector3::right());
    EXPECT_LT(Quaternion::Angle(bar->transform().rotation(), open), 0.05f);
    world.Step(kDt);
    EXPECT_FALSE(door->enabled());
    // The gate opens once: a later swipe finds the clock past its time and only switches the door off.
    door->SetEnabled(true);
    SwipeFrames({500, 500}, {900, 900});
    EXPECT_FALSE(door->enabled());
    EXPECT_LT(Quaternion::Angle(bar->transform().rotation(), open), 0.05f);
}

TEST_F(Props, TheBumperPushesThePlayerAsideByTheFrameTime) {
    GameObject* b = world.CreateGameObject("Bumper");
    b->transform().SetPosition({0, 0, -4});
    auto* bumper = b->AddComponent<game::Test>();
    auto* body = player->GetComponent<engine::Rigidbody>();
    // The collision is filled in by hand and passed straight to the handler, so the bumper needs
    // no collider and no real contact.
    engine::Collision hit;
    hit.rigidbody = body;
    hit.gameObject = player;
    hit.collider = player->GetComponent<engine::Collider>();
    struct Case {
        float dt;
        float turn; // degrees about world up
    };
    // The turns fit -8 + 80 * dt, held at 8 from 0.2 s on: 0.1 s gives 0, and 0.5 s still gives 8
    // instead of 32.
    for (Case c : {Case{0, -8}, Case{0.2f, 8}, Case{0.5f, 8}, Case{0.1f, 0}}) {
        SCOPED_TRACE(c.dt);
        world.Step(c.dt);
        // Taken afresh after each step, since the push from the previous case may have moved the
        // player.
        const Vector3 d = player->transform().position() - b->transform().position();
        bumper->OnCollisionEnter(hit);
        Vector3 expected = (Quaternion::AngleAxis(c.turn, Vector3::up()) * d).normalized();
        EXPECT_TRUE((bumper->forceFoward - expected).magnitude() < 1e-4f);
    }
    // The push is an impulse of 10 along the direction.
    Vector3 before = body->velocity();
    bumper->OnCollisionEnter(hit);
    world.Step(1.0f / 60);
    // Only the difference counts, because the hits in the loop have already pushed the body.
    Vector3 dv = body->velocity() - before;
    EXPECT_NEAR(dv.magnitude(), 10 / body->mass, 0.5f);
    EXPECT_GT(Vector3::Dot(dv.normalized(), bumper->forceFoward), 0.99f);
    // Anything that is not the player is ignored.
    GameObject* crate = world.CreateGameObject("Crate");
    auto* crateBody = crate->AddComponent<engine::Rigidbody>();
    engine::Collision other;
    other.rigidbody = crateBody;
    other.gameObject = crate;
    const Vector3 last = bumper->forceFoward;
    bumper->OnCollisionEnter(other);
    // An unchanged direction shows that the handler left before computing a push for the crate.
    EXPECT_TRUE(bumper->forceFoward == last);
}
