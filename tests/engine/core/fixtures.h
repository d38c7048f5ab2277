/*
 * Gives the core tests components that report what the engine does to them, and a fixture that
 * owns a world in which to use them. The fixture registers the types once, points the world at the
 * test content and collects its log lines. Probes added through it write their lifecycle steps to
 * one journal, so a test can compare the order of steps across several objects.
 */
#pragma once
// Small components and a world fixture shared by the engine core tests.
#include "engine/core/field_traits.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace coretest {

using namespace engine;

// Records its lifecycle steps into a shared journal.
class Probe : public Component {
public:
    std::string label;
    // Not owned, and null means that steps are not recorded. It is not among the reflected fields,
    // so a probe made from scene data starts without a journal.
    std::vector<std::string>* journal = nullptr;
    int updates = 0;

    void Note(const std::string& step) {
        if (journal) journal->push_back(label + "." + step);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        updates++;
        Note("Update");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    static void Reflect(TypeBuilder<Probe>& t) { t.Field("label", &Probe::label); }
};

enum class Mood { Calm, Angry, Sleepy };
inline constexpr EnumEntry<Mood> kMoodNames[] = {
    {"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}};
// The argument's value is ignored; its type alone selects this overload. The span stays valid
// because the table has static storage.
constexpr std::span<const EnumEntry<Mood>> EnumEntries(Mood) {
    return kMoodNames;
}

struct Tuning : Asset {
    float speed = 0;
    int weight = 0;
    static void Reflect(TypeBuilder<Tuning>& t) {
        t.Field("speed", &Tuning::speed).Field("weight", &Tuning::weight);
    }
};

struct Slot {
    std::string title;
    int price = 0;
    Ref<GameObject> prefab;
    static void Reflect(TypeBuilder<Slot>& t) {
        t.Field("title", &Slot::title).Field("price", &Slot::price).Field("prefab", &Slot::prefab);
    }
};

class Holder;

// A component with a field of every kind a scene can set.
class Everything : public Component {
public:
    int count = 0;
    float ratio = 0;
    bool flag = false;
    std::string text;
    Mood mood = Mood::Calm;
    Vector3 offset;
    Vector2 size;
    Color tint;
    Quaternion turn;
    Ref<GameObject> target;
    Ref<Probe> probe;
    Ref<GameObject> prefab;
    const Tuning* tuning = nullptr;
    std::vector<int> numbers;
    std::vector<Ref<GameObject>> points;
    std::vector<Slot> slots;
    static void Reflect(TypeBuilder<Everything>& t) {
        // Each Range applies to the field named just before it: count runs from 0 to 100, ratio
        // from 0 to 1.
        t.Field("count", &Everything::count)
            .Range(0, 100)
            .Field("ratio", &Everything::ratio)
            .Range(0, 1)
            .Field("flag", &Everything::flag)
            .Field("text", &Everything::text)
            .Field("mood", &Everything::mood)
            .Field("offset", &Everything::offset)
            .Field("size", &Everything::size)
            .Field("tint", &Everything::tint)
            .Field("turn", &Everything::turn)
            .Field("target", &Everything::target)
            .Field("probe", &Everything::probe)
            .Field("prefab", &Everything::prefab)
            .Field("tuning", &Everything::tuning)
            .Field("numbers", &Everything::numbers)
            .Field("points", &Everything::points)
            .Field("slots", &Everything::slots);
    }
};

// A base with fields and a derived type that takes them over.
class Walker : public Component {
public:
    float speed = 1;
    static void Reflect(TypeBuilder<Walker>& t) { t.Field("speed", &Walker::speed); }
};
class Runner final : public Walker {
public:
    int stamina = 0;
    // Base brings in Walker's reflected fields, so a Runner has speed as well as its own stamina.
    static void Reflect(TypeBuilder<Runner>& t) { t.Base<Walker>().Field("stamina", &Runner::stamina); }
};

inline void RegisterTestTypes(TypeRegistry& r) {
    r.AddComponent<Probe>("Probe");
    r.AddComponent<Everything>("Everything");
    r.AddComponent<Walker>("Walker");
    r.AddComponent<Runner>("Runner");
    r.AddAsset<Tuning>("Tuning");
    r.AddStruct<Slot>("Slot");
}

// Holds its own copy of the text, because the log sink receives only a view.
struct Captured {
    LogLevel level;
    std::string text;
};

class WorldTest : public ::testing::Test {
protected:
    WorldTest() : world(MakeRegistry()) {
        world.SetContentDir(std::string(HT_TEST_DIR) + "/engine/core/content");
        // The sink captures this fixture, so it must not be called after the fixture is gone.
        world.log().SetSink([this](LogLevel l, std::string_view t) { logs.push_back({l, std::string(t)}); });
    }
    // Built on the first call, then shared by the worlds of all tests. It is never deleted, so it
    // outlives each world that was constructed from it.
    static const TypeRegistry& MakeRegistry() {
        static TypeRegistry* reg = [] {
            auto* r = new TypeRegistry;
            RegisterTestTypes(*r);
            return r;
        }();
        return *reg;
    }
    std::string Errors() const {
        std::string s;
        for (auto& c : logs)
            if (c.level == LogLevel::Error) s += c.text + "\n";
        return s;
    }
    // The label and journal are set only after AddComponent returns, so a step that runs inside
    // that call is not recorded.
    Probe* AddProbe(GameObject* o, const std::string& label) {
        auto* p = o->AddComponent<Probe>();
        p->label = label;
        p->journal = &journal;
        return p;
    }

    // Keep both lists declared above the world. Members are destroyed in reverse order, so the
    // world goes first, and OnDestroy steps or log lines from its teardown still find the lists
    // alive.
    std::vector<Captured> logs;
    std::vector<std::string> journal;
    World world;
};

} // namespace coretest
