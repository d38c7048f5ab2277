/*
 * Loads scenes from JSON, by name out of the content directory or straight from a string, and
 * checks the objects, components and fields they produce, or the error line of content that is
 * refused. Most tests use the fixture's world; the two about Awake build a registry and a world of
 * their own, so that a component type defined in the test can be named in the scene text. The
 * loops that expect refusals clear logs before each load, so that Errors() speaks of that load
 * alone. The last two tests write scene files into a temporary directory and point the world at it
 * with SetContentDir.
 */
#include "fixtures.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace coretest;

using Scenes = WorldTest;

TEST_F(Scenes, FieldsOfEveryKindAreSetByName) {
    ASSERT_TRUE(world.LoadSceneNow("Town")) << Errors();
    GameObject* player = world.Find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(world.layers().LayerToName(player->layer()), "Unit");
    EXPECT_TRUE(player->transform().position() == (Vector3{1, 2, 3}));
    auto* e = player->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 7);
    EXPECT_FLOAT_EQ(e->ratio, 0.5f);
    EXPECT_TRUE(e->flag);
    // Text outside ASCII must come through the JSON parser byte for byte; the comparison relies on
    // this source file being stored in the same encoding as the scene.
    EXPECT_EQ(e->text, "안녕 트럭");
    EXPECT_EQ(e->mood, Mood::Angry);
    EXPECT_TRUE(e->offset == (Vector3{0, 11, -9}));
    EXPECT_TRUE(e->size == (Vector2{2, 3}));
    EXPECT_TRUE(e->tint == Color::Hex(0x3DBE6A));
    EXPECT_TRUE(e->turn == Quaternion::Euler(0, 180, 0));
    // Find takes a path of names joined by slashes, here Red under Trucks, and the reference must
    // resolve to that very object, not to an equal copy.
    EXPECT_EQ(e->target.get(), world.Find("Trucks/Red"));
    ASSERT_TRUE(e->probe);
    EXPECT_EQ(e->probe->label, "bay");
    ASSERT_TRUE(e->prefab);
    EXPECT_EQ(e->prefab->name, "Coin");
    EXPECT_EQ(world.Find("Coin"), nullptr); // templates are not part of the running game
    ASSERT_NE(e->tuning, nullptr);
    EXPECT_FLOAT_EQ(e->tuning->speed, 7.5f);
    EXPECT_EQ(e->tuning, world.GetAsset<Tuning>("tuning/fast")); // one shared record
    EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(e->points.size(), 3u);
    // An empty entry in a list of references keeps its place: were it dropped, the player would
    // sit at index 1 and the size would be 2.
    EXPECT_FALSE(e->points[1]);
    EXPECT_EQ(e->points[2].get(), player);
    ASSERT_EQ(e->slots.size(), 1u);
    EXPECT_EQ(e->slots[0].title, "coupe");
    EXPECT_EQ(e->slots[0].price, 500);
    // Two fields naming the same template hold the same pointer, so the template is not built once
    // per reference.
    EXPECT_EQ(e->slots[0].prefab.get(), e->prefab.get());

    // Base-class fields and the enabled flag.
    auto* run = world.Find("Runner")->GetComponent<Runner>();
    EXPECT_FLOAT_EQ(run->speed, 4);
    EXPECT_EQ(run->stamina, 9);
    EXPECT_FALSE(run->enabled());
}

TEST_F(Scenes, TemplateInstancesTakeOverridesAndPointIntoThemselves) {
    ASSERT_TRUE(world.LoadSceneNow("Town")) << Errors();
    GameObject* coin = world.Find("Coin A");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->tag(), "Money");
    EXPECT_TRUE(coin->transform().position() == (Vector3{5, 0, 0}));
    EXPECT_EQ(coin->GetComponent<Probe>()->label, "override");
    EXPECT_EQ(coin->components().size(), 2u); // overridden, not added
    auto* e = coin->GetComponent<Everything>();
    // References written inside a template must be turned towards the new copy: target is the
    // Sparkle below Coin A and probe is the coin's own component. Had they been copied as they
    // stand, each instance would point back into the template, which Find does not see.
    EXPECT_EQ(e->target.get(), world.Find("Coin A/Sparkle"));
    EXPECT_EQ(e->probe.get(), coin->GetComponent<Probe>());
}

TEST_F(Scenes, ReplaceAddAndSurvive) {
    ASSERT_TRUE(world.LoadSceneNow("Town"));
    ASSERT_TRUE(world.LoadSceneNow("Extra", LoadSceneMode::Additive));
    // An additive load appends to the list and leaves the first scene active.
    EXPECT_EQ(world.loadedSceneNames(), (std::vector<std::string>{"Town", "Extra"}));
    EXPECT_EQ(world.activeScene()->name, "Town");

    GameObject* keeper = world.CreateGameObject("Keeper");
    world.DontDestroyOnLoad(keeper);
    // Held as Ref because a Ref turns false once its object is destroyed, which the checks after
    // the step depend on. A plain pointer to a destroyed object could not be tested, and for the
    // same reason Keeper is looked up again by name.
    Ref<GameObject> player = world.Find("Player");
    Ref<GameObject> extra = world.Find("Extra");

    // A load asked for during a frame happens at its end.
    struct Loader : Component {
        void Update() override {
            // True during the one Step below, so the load is asked for in the middle of a frame,
            // by a component that belongs to a scene about to go. Carrying it out at once would
            // destroy the Loader while its own Update is running.
            if (world().frameCount() == 1) world().LoadScene("Extra");
        }
    };
    world.Find("Runner")->AddComponent<Loader>();
    world.Step(0.1f);
    EXPECT_FALSE(player);
    // The old Extra object is gone although a scene of that name is loaded now: the single load
    // removed both scenes and built Extra afresh, so Find gives a new object below.
    EXPECT_FALSE(extra);
    EXPECT_EQ(world.loadedSceneNames(), std::vector<std::string>{"Extra"});
    ASSERT_NE(world.Find("Keeper"), nullptr);
    EXPECT_NE(world.Find("Extra"), nullptr);
    // A kept object moves to a scene of its own, which loadedSceneNames does not list.
    EXPECT_EQ(world.Find("Keeper")->scene()->name, "DontDestroyOnLoad");
}

TEST_F(Scenes, ContentErrorsNameFileObjectAndFieldAndLoadNothing) {
    // Something has to be loaded beforehand, so that each refused load can be seen to leave it
    // alone.
    ASSERT_TRUE(world.LoadSceneNow("Extra"));
    struct Case {
        const char* text;
        const char* expect; // a piece of the error line
    };
    // Nested objects are named by path, as in "A/B". Line and column count from 1 and point at the
    // character that cannot follow: in the text with the unclosed object, the bracket after "A" is
    // character 28. The two huge numbers fail at different stages: 1e300 fits a double, so it
    // parses and the field refuses it, while 1e400 is beyond the largest double, about 1.8e308, so
    // the parser itself stops.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "object \"A\": unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "lable": "x"}]}]}]})",
         "object \"A/B\": Probe.lable: unknown field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": "seven"}]}]})",
         "object \"A\": Everything.count: expected an integer, got a string"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": 1.5}]}]})",
         "Everything.count: expected an integer"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mood": "Happy"}]}]})",
         "Everything.mood: \"Happy\" is not one of Calm, Angry, Sleepy"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "target": {"ref": "Ghost"}}]}]})",
         "Everything.target: dangling reference: no object \"Ghost\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "probe": {"ref": "A"}}]}]})",
         "Everything.probe: the object has no Probe component"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "prefab": {"template": "Missing"}}]}]})",
         "Everything.prefab: dangling reference: template \"Missing\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "tuning": {"asset": "../../etc/passwd"}}]}]})",
         "Everything.tuning: dangling reference"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "offset": [1, 2]}]}]})",
         "Everything.offset: expected [x, y, z]"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "slots": [{"price": "free"}]}]}]})",
         "Everything.slots: element 0: Slot.price: expected an integer"},
        {R"({"objects": [{"name": "A", "tag": "Nobody"}]})",
         "object \"A\": tag: \"Nobody\" is not a declared tag"},
        {R"({"objects": [{"name": "A", "layer": "Nowhere"}]})", "layer: \"Nowhere\" is not a declared layer"},
        {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", "object \"A\": unknown key \"positon\""},
        {R"({"objects": [{"name": "A", "template": "Absent"}]})",
         "template: dangling reference to \"Absent\""},
        {R"({"objects": [ {"name": "A" ]})", "not valid JSON at line 1, column 28"},
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"position\": [1, 2,, 3]}]}",
         "not valid JSON at line 3, column 22"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "offset": [1, 1e300, 2]}]}]})",
         "Everything.offset: expected [x, y, z], element 1: the number 1e+300 is too large"},
        {R"([1, 2, 3])", "expected {\"objects\": [...]}"},
        {R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
         "not valid JSON: number overflow parsing '1e400'"},
    };
    for (const Case& c : cases) {
        logs.clear();
        EXPECT_FALSE(world.LoadSceneFromText("Broken", c.text, LoadSceneMode::Single, "broken.json"))
            << c.text;
        std::string err = Errors();
        EXPECT_NE(err.find("broken.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "want: " << c.expect << "\ngot: " << err;
        // The scene already loaded stays as it was and nothing of the broken one exists.
        EXPECT_EQ(world.loadedSceneNames(), std::vector<std::string>{"Extra"});
        EXPECT_EQ(world.Find("A"), nullptr);
    }
    // From the scenes folder this path leads back to the existing Extra file, so the refusal comes
    // from the form of the name and not from a missing file.
    EXPECT_FALSE(world.LoadSceneNow("../scenes/Extra"));
    EXPECT_FALSE(world.LoadSceneNow("DoesNotExist"));
}

// Objects nested thousands deep would run the stack out in every walk of the tree (copies, searches,
// destruction): the builder refuses them with the place where they go too deep.
TEST_F(Scenes, ObjectsNestedTooDeepAreRefused) {
    // 64 is the deepest nesting allowed, 65 the first one refused, and 10,000 shows that a text
    // far over the limit ends in an error as well, not in a crash.
    for (int depth : {64, 65, 10'000}) {
        SCOPED_TRACE(depth);
        std::string text = R"({"objects": [)";
        for (int i = 0; i < depth; ++i)
            text += R"({"name": "L", "children": [)";
        // Each object opened one brace and one children list, so each needs one closing pair; the
        // pair added after this loop closes the outer objects list. The innermost object is left
        // with an empty children list.
        for (int i = 0; i < depth; ++i)
            text += "]}";
        text += "]}";
        logs.clear();
        bool loaded = world.LoadSceneFromText("Deep", text, LoadSceneMode::Single, "deep.json");
        EXPECT_EQ(loaded, depth <= 64) << Errors();
        if (!loaded) {
            EXPECT_NE(Errors().find("deep.json: under \"L/L/L/"), std::string::npos) << Errors();
            EXPECT_NE(Errors().find("objects nest more than 64 levels deep"), std::string::npos);
        }
    }
}

// A number outside the range the game plays with is brought to the nearer end; the scene still loads and
// the line names the file, the object, the field and both values.
TEST_F(Scenes, NumbersOutsideTheirRangeAreBoundedAndNamed) {
    // Bounding is reported through Errors() yet the load returns true, so a caller cannot take an
    // empty error text as the sign of success. Here 500 in the range 0..100 becomes 100, and -2 in
    // 0..1 becomes 0.
    ASSERT_TRUE(world.LoadSceneFromText(
        "Bounded",
        R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": 500, "ratio": -2}]}]})",
        LoadSceneMode::Single, "bounded.json"));
    auto* e = world.Find("A")->GetComponent<Everything>();
    EXPECT_EQ(e->count, 100);
    EXPECT_EQ(e->ratio, 0);
    EXPECT_NE(
        Errors().find("bounded.json: object \"A\": Everything.count: 500 is outside 0..100; 100 is used"),
        std::string::npos)
        << Errors();
    EXPECT_NE(Errors().find("Everything.ratio: -2 is outside 0..1; 0 is used"), std::string::npos)
        << Errors();
}

TEST_F(Scenes, ObjectsOfALoadedSceneAwakeAfterEveryFieldIsSet) {
    struct Reader : Component {
        Ref<GameObject> other;
        std::string seen;
        // Keeps what the reference held at the moment of waking. If objects were woken one by one
        // as they are built, Second would not exist yet when First wakes and this would store
        // "none".
        void Awake() override { seen = other ? other->name : "none"; }
        // Ties the key "other" in the scene text to the member; a key without such a field is
        // refused as unknown.
        static void Reflect(TypeBuilder<Reader>& t) { t.Field("other", &Reader::other); }
    };
    TypeRegistry reg;
    RegisterTestTypes(reg);
    reg.AddComponent<Reader>("Reader");
    World w(reg);
    w.log().SetSink([](LogLevel, std::string_view) {});
    ASSERT_TRUE(w.LoadSceneFromText("S", R"({"objects": [
        {"name": "First", "components": [{"type": "Reader", "other": {"ref": "Second"}}]},
        {"name": "Second"}]})",
                                    LoadSceneMode::Single));
    EXPECT_EQ(w.Find("First")->GetComponent<Reader>()->seen, "Second"); // forward references work
}

TEST_F(Scenes, ComponentsWakingUpFindEveryObjectOfTheirSceneByTag) {
    struct Counter : Component {
        size_t seen = 0;
        // Counts during Awake, so the result depends on what the world can find at that moment and
        // not on what it holds after the load.
        void Awake() override { seen = world().FindGameObjectsWithTag("Money").size(); }
    };
    TypeRegistry reg;
    RegisterTestTypes(reg);
    // Counter declares no Reflect of its own: a component without fields for the scene to set can
    // still be registered and named in the text.
    reg.AddComponent<Counter>("Counter");
    World w(reg);
    w.log().SetSink([](LogLevel, std::string_view) {});
    ASSERT_TRUE(w.LoadSceneFromText("S", R"({"objects": [
        {"name": "First", "components": [{"type": "Counter"}]},
        {"name": "Coins", "children": [{"name": "A", "tag": "Money"}, {"name": "B", "tag": "Money"}]}]})",
                                    LoadSceneMode::Single));
    // First is written ahead of both coins, and these are children of another object. Seeing 2
    // means the whole tree is built and its tags can be searched before the first Awake; waking
    // while building would give 0.
    EXPECT_EQ(w.Find("First")->GetComponent<Counter>()->seen, 2u); // objects after it in the file count too
}

namespace {
// What a loaded scene is made of, in hierarchy order: objects with their place and components with the
// fields the test types carry (references by the name of what they point at).
std::string Describe(World& w) {
    std::ostringstream s;
    // Names stand in for pointers because addresses differ from one load to the next, which would
    // make equal scenes compare as different. A null pointer fails both casts and comes out as
    // "none"; an object of another kind gives "?". The last return spells out std::string since
    // the returns of a lambda must agree on one type.
    auto name = [](const Object* o) {
        if (auto* g = dynamic_cast<const GameObject*>(o)) return g->name;
        if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject().name;
        return std::string(o ? "?" : "none");
    };
    w.ForEachObject([&](GameObject& o) {
        const Vector3 p = o.transform().localPosition(), e = o.transform().localRotation().eulerAngles();
        s << o.name << " tag=" << o.tag() << " layer=" << o.layer() << " active=" << o.activeSelf() << " at "
          << p.x << "," << p.y << "," << p.z << " turned " << e.y
          << " parent=" << name(o.transform().parent() ? &o.transform().parent()->gameObject() : nullptr)
          << "\n";
        for (auto& c : o.components()) {
            s << "  " << w.registry().TypeOf(*c)->name << " enabled=" << c->enabled();
            if (auto* p = dynamic_cast<Probe*>(c.get())) s << " label=" << p->label;
            if (auto* r = dynamic_cast<Runner*>(c.get()))
                s << " speed=" << r->speed << " stamina=" << r->stamina;
            if (auto* e = dynamic_cast<Everything*>(c.get())) {
                // A missing tuning record is written as -1, so that it shows in the text without
                // being dereferenced.
                s << " count=" << e->count << " text=" << e->text << " target=" << name(e->target.get())
                  << " probe=" << name(e->probe.get()) << " prefab=" << name(e->prefab.get())
                  << " tuning=" << (e->tuning ? e->tuning->speed : -1) << " points=";
                for (auto& pt : e->points)
                    s << name(pt.get()) << ";";
            }
            s << "\n";
        }
        return true;
    });
    return s.str();
}
} // namespace

// A scene file is parsed once and its document kept: a scene loaded again, after others, is built exactly
// as it was the first time.
TEST_F(Scenes, ASceneLoadedAgainIsBuiltAsTheFirstTime) {
    ASSERT_TRUE(world.LoadSceneNow("Town")) << Errors();
    const std::string first = Describe(world);
    // Guards the comparison below: two empty descriptions would be equal too and prove nothing.
    ASSERT_NE(first.find("Coin A"), std::string::npos);
    // Covers a reload after a different scene, a reload of Town straight after itself, and the
    // different scene once more, when both documents have been kept.
    for (const char* other : {"Extra", "Town", "Extra"}) {
        ASSERT_TRUE(world.LoadSceneNow(other)) << Errors();
        ASSERT_TRUE(world.LoadSceneNow("Town")) << Errors();
        EXPECT_EQ(Describe(world), first) << "after " << other;
    }
    // The logs are not cleared in this test, so this covers all of its loads together.
    EXPECT_EQ(Errors(), "");
}

// The game's content may change on disk while it runs: each load reads the file, and a changed file is
// parsed anew; a broken one is refused with its error line at every load and loads again once mended.
TEST_F(Scenes, AFileChangedBetweenLoadsIsReadAnewAndABrokenOneIsRefusedEachTime) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's files;
    // remove_all clears what an earlier run with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("haultown-kept-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::copy_file(std::string(HT_TEST_DIR) + "/engine/core/content/project.json", dir / "project.json");
    world.SetContentDir(dir.string());
    struct Step {
        const char* text;
        const char* object; // the object the loaded scene holds; null: the load is refused
    };
    // The second step repeats the first text, so an unchanged file must load as well. From the
    // third to the fourth only a digit changes, 1 to 2, so the two texts have the same length and
    // comparing sizes alone would miss it. The broken text comes twice, since a refusal must not
    // be remembered as a loaded scene, and the last step returns to the first text.
    const Step steps[] = {
        {R"({"objects": [{"name": "Bakery", "position": [1, 0, 0]}]})", "Bakery"},
        {R"({"objects": [{"name": "Bakery", "position": [1, 0, 0]}]})", "Bakery"},
        {R"({"objects": [{"name": "Florist", "position": [1, 0, 0]}]})", "Florist"},
        {R"({"objects": [{"name": "Florist", "position": [2, 0, 0]}]})", "Florist"},
        {R"({"objects": [{"name": "Florist", "position": [2, 0,, 0]}]})", nullptr},
        {R"({"objects": [{"name": "Florist", "position": [2, 0,, 0]}]})", nullptr},
        {R"({"objects": [{"name": "Bakery", "position": [1, 0, 0]}]})", "Bakery"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the load reads it.
        std::ofstream(dir / "scenes/Shop.json") << steps[i].text;
        logs.clear();
        const bool loaded = world.LoadSceneNow("Shop");
        ASSERT_EQ(loaded, steps[i].object != nullptr) << Errors();
        if (!loaded) {
            // Character 52 is the second of the two commas: the list opens at 46, the 0 is at 50
            // and the first comma at 51.
            EXPECT_NE(Errors().find("scenes/Shop.json: not valid JSON at line 1, column 52"),
                      std::string::npos)
                << Errors();
            continue;
        }
        EXPECT_EQ(Errors(), "");
        GameObject* o = world.Find(steps[i].object);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(world.loadedSceneNames(), std::vector<std::string>{"Shop"});
        // Of the steps that load, the one with index 3 alone places its object at x = 2; the
        // broken texts also say 2 but have left the loop by now.
        EXPECT_EQ(o->transform().position().x, i == 3 ? 2 : 1);
    }
    fs::remove_all(dir);
}

// Kept documents are bounded: a scene whose text is over the bound is parsed at every load, and keeping a
// new one drops those loaded longest ago.
TEST_F(Scenes, KeptScenesStayWithinTheirBound) {
    ASSERT_TRUE(world.LoadSceneNow("Town"));
    ASSERT_TRUE(world.LoadSceneNow("Extra"));
    EXPECT_EQ(world.keptSceneCount(), 2u);
    // Spaces after the closing brace are valid JSON, so the padding changes the size and not the
    // scene. The object itself takes 30 characters, which puts the text 30 over the bound.
    const std::string padded =
        R"({"objects": [{"name": "Big"}]})" + std::string(World::kKeptSceneTextBytes, ' ');
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("haultown-bound-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::copy(std::string(HT_TEST_DIR) + "/engine/core/content", dir, fs::copy_options::recursive);
    world.SetContentDir(dir.string());
    std::ofstream(dir / "scenes/Big.json") << padded;
    ASSERT_TRUE(world.LoadSceneNow("Big")) << Errors();
    EXPECT_NE(world.Find("Big"), nullptr);
    // These two are still Town and Extra, kept from before the content directory was switched.
    EXPECT_EQ(world.keptSceneCount(), 2u); // too big to keep
    // Just under the bound: kept, in place of both that were loaded before it.
    std::ofstream(dir / "scenes/Big.json") << padded.substr(0, World::kKeptSceneTextBytes - 10);
    // The cut removes only trailing spaces, so the JSON stays whole.
    ASSERT_TRUE(world.LoadSceneNow("Big")) << Errors();
    // Big leaves 10 bytes under the bound, too few for Town or Extra, so both are dropped and Big
    // alone remains.
    EXPECT_EQ(world.keptSceneCount(), 1u);
    fs::remove_all(dir);
}
