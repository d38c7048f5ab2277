/*
 * Gives each test a new World over its own temporary content folder. A test writes controller text
 * to disk, loads it back as an asset, puts it on a small model and steps the world. Clip events
 * reach the components below through the method names they register in Reflect, and the fields
 * there record what arrived. Log lines are collected as well, so tests can compare error texts.
 * MakeCharacter has to run before Part, because it sets the model that Part searches.
 */
#pragma once
// A world with the animation types, a content folder that tests write controllers into, a small model
// (a character root with a model object and its parts) and components that receive clip events.
#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/field_traits.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace animtest {

using namespace engine;

// Counts the clip events it receives and notes the world time of each.
class EventLog : public Component {
public:
    // These three vectors run in parallel: Note appends one entry to each, so index i describes
    // the same call in all of them.
    std::vector<std::string> calls;
    std::vector<double> times;
    std::vector<MethodArg> args;

    void Note(const std::string& what, MethodArg arg = {}) {
        calls.push_back(what);
        times.push_back(world().time());
        args.push_back(std::move(arg));
    }
    void Step() { Note("Step"); }
    void Ping() { Note("Ping"); }
    void Count(int n) { Note("Count", n); }
    void Say(std::string s) { Note("Say", s); }
    int count(const std::string& what) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), what));
    }
    static void Reflect(TypeBuilder<EventLog>& t) {
        t.Method("Step", &EventLog::Step)
            .Method("Ping", &EventLog::Ping)
            .Method("Count", &EventLog::Count)
            .Method("Say", &EventLog::Say);
    }
};

// Offers nothing the clips call: looked past on the way up.
class Bystander : public Component {
public:
    int pokes = 0;
    void Poke() { pokes++; }
    static void Reflect(TypeBuilder<Bystander>& t) { t.Method("Poke", &Bystander::Poke); }
};

// Changes what its animator plays from inside a clip event.
class Switcher : public Component {
public:
    // The test sets target, and next for Swap, before the event fires; Swap and Jump use target
    // without a null check.
    Animator* target = nullptr;
    const AnimatorController* next = nullptr;
    int calls = 0;
    void Swap() {
        calls++;
        target->SetRuntimeAnimatorController(next);
    }
    void Jump() {
        calls++;
        target->Play("B");
    }
    void Vanish() {
        calls++;
        world().Destroy(&gameObject());
    }
    static void Reflect(TypeBuilder<Switcher>& t) {
        t.Method("Swap", &Switcher::Swap).Method("Jump", &Switcher::Jump).Method("Vanish", &Switcher::Vanish);
    }
};

// Stands in for the game's relay that the push clip calls once the push into the truck is over.
class GameOverRelay : public Component {
public:
    int calls = 0;
    std::string stateAtCall;
    void CheckGameOver() {
        calls++;
        // Looks on the relay's own object, so it has to sit beside the Animator; otherwise
        // stateAtCall stays empty.
        if (auto* a = GetComponent<Animator>()) stateAtCall = a->GetCurrentStateName();
    }
    static void Reflect(TypeBuilder<GameOverRelay>& t) {
        t.Method("CheckGameOver", &GameOverRelay::CheckGameOver);
    }
};

inline const TypeRegistry& AnimRegistry() {
    // Built on the first call and never deleted, so the registry outlasts every world made from
    // it.
    static const TypeRegistry* reg = [] {
        auto* r = new TypeRegistry;
        RegisterAnimTypes(*r);
        r->AddComponent<EventLog>("EventLog");
        r->AddComponent<Bystander>("Bystander");
        r->AddComponent<Switcher>("Switcher");
        r->AddComponent<GameOverRelay>("GameOverRelay");
        return r;
    }();
    return *reg;
}

struct Captured {
    LogLevel level;
    std::string text;
};

class AnimTest : public ::testing::Test {
protected:
    AnimTest() : world(AnimRegistry()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ht-anim-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        if (::mkdtemp(pattern.data())) dir = pattern;
        std::filesystem::create_directories(dir + "/assets/anim");
        world.SetContentDir(dir);
        world.log().SetSink([this](LogLevel l, std::string_view t) { logs.push_back({l, std::string(t)}); });
    }
    ~AnimTest() override {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, since an exception
        // leaving a destructor would end the program.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // Writes content/assets/anim/NAME.json.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::path file = dir + "/assets/anim/" + name + ".json";
        // Lets a name carry a subfolder, as "clips/reach" does.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a load reads it.
        std::ofstream(file) << text;
    }
    const AnimatorController* Load(const std::string& name, const std::string& text) {
        Write(name, text);
        return world.GetAsset<AnimatorController>("anim/" + name);
    }

    // Character (root) / Model (the animator) / Body, Head, ArmL, ArmR.
    Animator* MakeCharacter(const AnimatorController* c) {
        character = world.CreateGameObject("Character");
        model = world.CreateGameObject("Model", &character->transform());
        for (const char* part : {"Body", "Head", "ArmL", "ArmR"})
            world.CreateGameObject(part, &model->transform());
        Animator* a = model->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(c);
        return a;
    }
    Transform& Part(const std::string& name) { return *model->transform().Find(name); }

    void Run(float seconds, float dt = 1.0f / 60) {
        // Rounds to whole steps, so 0.5 s at 1/60 is 30 steps even if the float division lands
        // just below 30.
        int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i)
            world.Step(dt);
    }
    std::string Lines(LogLevel level) const {
        std::string s;
        for (auto& c : logs)
            if (c.level == level) s += c.text + "\n";
        return s;
    }
    int CountLines(const std::string& part) const {
        int n = 0;
        // Adds 0 or 1 per log line of whatever level, however often the text occurs within it.
        for (auto& c : logs)
            n += c.text.find(part) != std::string::npos;
        return n;
    }

    // Members are destroyed in reverse order, so logs outlives world and the sink can still write
    // while the world is torn down.
    std::string dir;
    std::vector<Captured> logs;
    World world;
    // The latest MakeCharacter call overwrites both pointers, so Part then searches the newest
    // model.
    GameObject* character = nullptr;
    GameObject* model = nullptr;
};

// A controller file from its parts (each a JSON array body).
inline std::string ControllerJson(const std::string& parameters, const std::string& states,
                                  const std::string& transitions, const std::string& clips = "",
                                  const std::string& defaultState = "") {
    // The parts go in unescaped, so the caller supplies valid JSON with commas between elements.
    std::string s = "{\"record\": \"AnimatorController\", \"parameters\": [" + parameters +
                    "], \"states\": [" + states + "], \"transitions\": [" + transitions + "], \"clips\": [" +
                    clips + "]";
    if (!defaultState.empty()) s += ", \"defaultState\": \"" + defaultState + "\"";
    return s + "}";
}

// Compares axis by axis. Failures are reported at these lines, so callers in a loop need a
// SCOPED_TRACE to tell their cases apart.
inline void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace animtest
