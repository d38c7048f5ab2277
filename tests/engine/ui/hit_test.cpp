// Which UI element lies under a point or a finger, and how elements are placed.
#include "tests/engine/ui/ui_fixture.h"

#include <functional>

namespace {

using engine::Vector2;

class HitTest : public testui::UiFixture {};

// A canvas with a full-width bar at the top and a rotated, scaled button in the middle.
constexpr const char* kLayout = R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "TopBar", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 200]},
      {"type": "Image"}]},
    {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [400, 200]}, {"type": "Image"}], "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "OK"}]}]},
    {"name": "Ghost", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [0, 0], "sizeDelta": [300, 300]},
      {"type": "Image", "raycastTarget": false}]}
  ]})";

TEST_F(HitTest, AnchorsPivotAndSizePlaceElementsInReferencePixels) {
    ASSERT_TRUE(Load(kLayout));
    engine::Graphic* bar = Get<engine::Image>("Canvas/TopBar");
    struct Case {
        Vector2 point;
        const char* hit; // path, or null for nothing
    } cases[] = {
        {{540, 1919}, "Canvas/TopBar"}, {{1, 1721}, "Canvas/TopBar"},
        {{540, 1719}, nullptr},         {{540, 960}, "Canvas/Panel/Label"},
        {{741, 960}, nullptr},          {{739, 1059}, "Canvas/Panel/Label"},
        {{100, 100}, nullptr}, // under the image that takes no touches
    };
    for (const Case& c : cases) {
        engine::Graphic* g = engine::RaycastUi(*world, c.point);
        if (!c.hit)
            EXPECT_EQ(g, nullptr) << c.point.x << "," << c.point.y;
        else {
            ASSERT_NE(g, nullptr) << c.point.x << "," << c.point.y;
            EXPECT_EQ(g->gameObject().name, world->Find(c.hit)->name) << c.point.x << "," << c.point.y;
        }
    }
    EXPECT_EQ(bar->rectTransform()->rect().size, Vector2(1080, 200));
}

TEST_F(HitTest, TheCanvasScalesWithTheScreen) {
    screen = {540, 1100, 200}; // half the width, a little more than half the height
    ASSERT_TRUE(Load(kLayout));
    auto* canvas = Get<engine::Canvas>("Canvas");
    float s = canvas->scaleFactor();
    EXPECT_GT(s, 0.5f);
    EXPECT_LT(s, 1100.0f / 1920.0f);
    // The top bar still spans the whole width and sits at the top.
    EXPECT_NE(engine::RaycastUi(*world, {1, 1099}), nullptr);
    EXPECT_NE(engine::RaycastUi(*world, {539, 1099}), nullptr);
    EXPECT_EQ(engine::RaycastUi(*world, {270, 1099 - 200 * s - 2}), nullptr);
    // The panel keeps its size in reference pixels: 400 × s on screen.
    EXPECT_NE(engine::RaycastUi(*world, {270 + 199 * s, 550}), nullptr);
    EXPECT_EQ(engine::RaycastUi(*world, {270 + 201 * s, 550}), nullptr);
}

TEST_F(HitTest, TurnedAndScaledElementsAreHitWhereTheyAreDrawn) {
    ASSERT_TRUE(Load(kLayout));
    engine::GameObject* panel = world->Find("Canvas/Panel");
    panel->transform().SetLocalEulerAngles({0, 0, 90});
    panel->transform().SetLocalScale({1.5f, 1.5f, 1});
    // Now 300 wide and 600 tall about the centre of the screen.
    EXPECT_NE(engine::RaycastUi(*world, {540, 960 + 290}), nullptr);
    EXPECT_NE(engine::RaycastUi(*world, {540 + 140, 960}), nullptr);
    EXPECT_EQ(engine::RaycastUi(*world, {540 + 160, 960}), nullptr);
    engine::Vector3 corners[4];
    panel->GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 540 + 150, 1e-2f) << "lower-left corner turned a quarter turn";
    EXPECT_NEAR(corners[0].y, 960 - 300, 1e-2f);
}

TEST_F(HitTest, HiddenElementsTakeNoTouches) {
    ASSERT_TRUE(Load(kLayout));
    Vector2 mid{540, 960};
    ASSERT_NE(engine::RaycastUi(*world, mid), nullptr);
    Get<engine::Text>("Canvas/Panel/Label")->SetEnabled(false);
    EXPECT_EQ(engine::RaycastUi(*world, mid)->gameObject().name, "Panel")
        << "the text is off: the panel below it";
    engine::GameObject* panel = world->Find("Canvas/Panel");
    panel->SetActive(false);
    EXPECT_EQ(engine::RaycastUi(*world, mid), nullptr);
    panel->SetActive(true);
    Get<engine::Canvas>("Canvas")->SetEnabled(false);
    EXPECT_EQ(engine::RaycastUi(*world, mid), nullptr);
}

TEST_F(HitTest, LaterCanvasesAndLaterSiblingsAreOnTop) {
    ASSERT_TRUE(Load(R"(
      {"name": "Front", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
        {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "Back", "components": [{"type": "Canvas"}], "children": [
        {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "C", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})"));
    EXPECT_EQ(engine::RaycastUi(*world, {540, 960})->gameObject().name, "A");
    Get<engine::Canvas>("Front")->sortingOrder = -1;
    EXPECT_EQ(engine::RaycastUi(*world, {540, 960})->gameObject().name, "C");
}

TEST_F(HitTest, AFingerOverTheUiIsReportedByItsId) {
    ASSERT_TRUE(Load(kLayout));
    touch.FingerDown(1, 10, {540, 960}, 0); // over the panel
    touch.FingerDown(1, 11, {100, 500}, 0); // over nothing that takes touches
    Step();
    ASSERT_EQ(engine::TouchCount(*world), 2);
    int overPanel = engine::Touches(*world)[0].fingerId, elsewhere = engine::Touches(*world)[1].fingerId;
    EXPECT_TRUE(engine::IsPointerOverGameObject(*world, overPanel));
    EXPECT_FALSE(engine::IsPointerOverGameObject(*world, elsewhere));
    EXPECT_FALSE(engine::IsPointerOverGameObject(*world, 42)) << "no such finger";
}

TEST_F(HitTest, MovesThroughTheTransformSurviveTheLayout) {
    ASSERT_TRUE(Load(kLayout));
    auto* panel = Get<engine::RectTransform>("Canvas/Panel");
    EXPECT_EQ(panel->transform().position(), engine::Vector3(540, 960, 0));
    // Code puts the element on a screen point (as the rivals' border markers do).
    panel->transform().SetPosition({100, 300, 0});
    engine::LayoutUi(*world);
    EXPECT_EQ(panel->transform().position(), engine::Vector3(100, 300, 0));
    EXPECT_EQ(panel->anchoredPosition, Vector2(100 - 540, 300 - 960));
    // A screen that changes size moves it with its anchor (the centre).
    screen = {1080, 2400, 400};
    engine::LayoutUi(*world);
    Vector2 moved{panel->transform().position().x, panel->transform().position().y};
    float s = Get<engine::Canvas>("Canvas")->scaleFactor();
    EXPECT_NEAR(moved.x, 540 + (100 - 540) * s, 0.01f);
    EXPECT_NEAR(moved.y, 1200 + (300 - 960) * s, 0.01f);
}

// Frames over a still screen leave the elements' poses as they are (whatever reads them, a world pose or
// a watcher, sees no change); a change of the screen, an anchored position or an anchor still moves them
// on the next frame.
// A canvas below an element of another canvas lays its own elements out in its own rectangle (the
// screen's, from wherever the element above puts the canvas), not in the element's.
TEST_F(HitTest, ACanvasInsideAnotherLaysItsElementsOutInItsOwnRectangle) {
    ASSERT_TRUE(Load(R"(
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Holder", "components": [{"type": "RectTransform", "sizeDelta": [400, 200]}], "children": [
          {"name": "Inner", "components": [{"type": "Canvas"}], "children": [
            {"name": "Corner", "components": [
              {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [100, 100]},
              {"type": "Image"}]}]}]}]})"));
    Step();
    struct Case {
        Vector2 point;
        bool hit;
    } cases[] = {{{1075, 1915}, true}, {{985, 1825}, true}, {{975, 1915}, false}, {{535, 955}, false}};
    for (const Case& c : cases) {
        engine::Graphic* g = engine::RaycastUi(*world, c.point);
        EXPECT_EQ(g != nullptr && g->gameObject().name == "Corner", c.hit) << c.point.x << "," << c.point.y;
    }
}

TEST_F(HitTest, AStillScreenLeavesItsElementsPosesUnchangedFromFrameToFrame) {
    ASSERT_TRUE(Load(kLayout));
    auto* bar = Get<engine::RectTransform>("Canvas/TopBar");
    auto* label = Get<engine::RectTransform>("Canvas/Panel/Label");
    auto* panel = Get<engine::RectTransform>("Canvas/Panel");
    Step();
    struct Case {
        const char* what;
        std::function<void()> change; // null: none
        bool barMoves, labelMoves;
    };
    const Case cases[] = {
        {"nothing", nullptr, false, false},
        {"the panel's anchored position",
         [&] {
             panel->anchoredPosition = {10, 20};
         },
         false, true},
        {"the bar's anchors",
         [&] {
             bar->anchorMin = {0.5f, 1};
         },
         true, false},
        {"the screen's size",
         [&] {
             screen = {1080, 2400, 400};
         },
         true, true},
        {"nothing again", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t barAt = bar->transform().poseStamp(), labelAt = label->transform().poseStamp();
        const engine::Vector3 labelWas = label->transform().position();
        if (c.change) c.change();
        Step();
        Step();
        EXPECT_EQ(bar->transform().poseStamp() != barAt, c.barMoves);
        EXPECT_EQ(label->transform().poseStamp() != labelAt, c.labelMoves);
        EXPECT_EQ(!(label->transform().position() == labelWas), c.labelMoves);
    }
}

} // namespace
