// Start-up and frame costs of the engine core: the pool's 880 copies, one frame over 5 000 components,
// and loading a 2 000-object scene.
#include "engine/core/field_traits.h"
#include "engine/core/world.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {
// Only speed and target are declared to the type system in Reflect; angle is plain run-time state.
// The target is a reference to another object, so copying or loading a Spin also involves
// references, not just plain numbers.
struct Spin : Component {
    float speed = 90;
    float angle = 0;
    Ref<GameObject> target;
    void Update() override { angle += speed * world().deltaTime(); }
    static void Reflect(TypeBuilder<Spin>& t) {
        t.Field("speed", &Spin::speed).Field("target", &Spin::target);
    }
};
// Carries a scalar and a heap-allocated list, so each copied or loaded part includes a container
// as well as a number.
struct Tag : Component {
    int value = 3;
    std::vector<int> list = {1, 2, 3};
    static void Reflect(TypeBuilder<Tag>& t) { t.Field("value", &Tag::value).Field("list", &Tag::list); }
};

const TypeRegistry& Registry() {
    // Built once, on the first call, and then shared by every world in these benchmarks, so
    // registering the types is not repeated per iteration.
    static const TypeRegistry r = [] {
        TypeRegistry reg;
        reg.AddComponent<Spin>("Spin");
        reg.AddComponent<Tag>("Tag");
        return reg;
    }();
    return r;
}

// A 10-object template like a pooled item: a root with a spinner, nine parts below it.
GameObject* MakeTemplate(World& w) {
    GameObject* root = w.CreateTemplate("Item");
    auto* s = root->AddComponent<Spin>();
    Transform* parent = &root->transform();
    for (int i = 0; i < 9; ++i) {
        GameObject* part = w.CreateGameObject("Part" + std::to_string(i), parent);
        part->AddComponent<Tag>();
        // Parts 0 to 4 hang from the root; Part4 then becomes the parent of parts 5 to 8, which
        // gives the hierarchy a second level.
        if (i == 4) parent = &part->transform();
    }
    // Child 2 of the root is Part2, so the reference points inside the template's own hierarchy.
    // The index needs at least three direct children, and the loop above gives the root five.
    s->target = &root->transform().GetChild(2)->gameObject();
    return root;
}

void BM_Pool880Copies(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<World>(Registry());
        GameObject* tmpl = MakeTemplate(*w);
        GameObject* pool = w->CreateGameObject("(singleton) Pool");
        state.ResumeTiming();
        for (int i = 0; i < 880; ++i) {
            // Each copy brings ten objects, the root and its nine parts, so 880 copies make the
            // 8800 reported below. Switching the copy off again is part of the measured cost,
            // while building and destroying the world is not.
            GameObject* o = w->Instantiate(*tmpl, &pool->transform());
            o->SetActive(false);
        }
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = 8800;
}
BENCHMARK(BM_Pool880Copies)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Frame5000Components(benchmark::State& state) {
    World w(Registry());
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = w.CreateGameObject("O");
        for (int k = 0; k < 5; ++k)
            o->AddComponent<Spin>();
    }
    w.Step(1.0f / 60); // first frame runs the Start steps
    for (auto _ : state)
        w.Step(1.0f / 60);
    state.counters["components"] = static_cast<double>(w.componentCount());
}
BENCHMARK(BM_Frame5000Components)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Writes a scene of exactly the requested number of objects, in blocks of one parent and up to
// nine children. For 2000 that is 200 full blocks; for 12 it would be one full block and a second
// with a single child.
std::string SceneText(int objects) {
    nlohmann::json scene;
    scene["objects"] = nlohmann::json::array();
    int made = 0;
    for (int b = 0; made < objects; ++b) {
        nlohmann::json block = {{"name", "Block" + std::to_string(b)}, {"position", {b * 10.0, 0, 0}}};
        block["components"] = {{{"type", "Tag"}, {"value", b}, {"list", {1, 2, 3, 4}}}};
        block["children"] = nlohmann::json::array();
        made++;
        // The parent is already counted in made, so the second condition can cut the last block
        // short.
        for (int c = 0; c < 9 && made < objects; ++c, ++made) {
            nlohmann::json child = {{"name", "Part" + std::to_string(c)},
                                    {"position", {0, c, 0}},
                                    {"rotation", {0, c * 10.0, 0}}};
            // Every child refers to its own block by name, which makes the loader resolve 1800
            // references for 2000 objects.
            child["components"] = {
                {{"type", "Spin"}, {"speed", 45.0}, {"target", {{"ref", "Block" + std::to_string(b)}}}}};
            block["children"].push_back(child);
        }
        scene["objects"].push_back(block);
    }
    return scene.dump(1);
}

void BM_Load2000ObjectScene(benchmark::State& state) {
    // Generated once, outside the loop, so the timing covers loading the text and not producing
    // it.
    const std::string text = SceneText(2000);
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<World>(Registry());
        state.ResumeTiming();
        bool ok = w->LoadSceneFromText("Big", text, LoadSceneMode::Single);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        if (!ok || w->objectCount() != 2000) state.SkipWithError("scene did not load");
        w.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Load2000ObjectScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
