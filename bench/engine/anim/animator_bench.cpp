// Frame cost of the characters' animation: a stage's worth of animators (and more) playing the game's
// character controller, walking and carrying, with cross-fades as they start and stop.
#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace engine;

namespace {

const TypeRegistry& Registry() {
    static const TypeRegistry r = [] {
        TypeRegistry reg;
        RegisterAnimTypes(reg);
        return reg;
    }();
    return r;
}

struct Crowd {
    std::unique_ptr<World> world;
    std::vector<Animator*> animators;
};

Crowd MakeCrowd(int count) {
    Crowd c;
    c.world = std::make_unique<World>(Registry());
    c.world->SetContentDir(HT_CONTENT_DIR);
    const auto* controller = c.world->GetAsset<AnimatorController>("anim/character");
    for (int i = 0; i < count; ++i) {
        GameObject* root = c.world->CreateGameObject("Character");
        GameObject* model = c.world->CreateGameObject("Model", &root->transform());
        for (const char* part : {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR", "Hands"})
            c.world->CreateGameObject(part, &model->transform());
        Animator* a = model->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(controller);
        a->SetFloat("Speed", 1);
        a->SetInteger("Stack", i % 2 ? 3 : 0);
        c.animators.push_back(a);
    }
    return c;
}

// Everyone walks; every 20 frames a quarter of them stop or start again, so fades are always running.
void BM_AnimatorsFrame(benchmark::State& state) {
    Crowd c = MakeCrowd(static_cast<int>(state.range(0)));
    for (int i = 0; i < 30; ++i)
        c.world->Step(1.0f / 60);
    long frame = 0;
    for (auto _ : state) {
        if (frame % 20 == 0)
            for (size_t i = static_cast<size_t>(frame / 20 % 4); i < c.animators.size(); i += 4)
                c.animators[i]->SetFloat("Speed", c.animators[i]->GetFloat("Speed") > 0.5f ? 0.0f : 1.0f);
        c.world->Step(1.0f / 60);
        frame++;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorsFrame)->Arg(1)->Arg(24)->Arg(100)->Unit(benchmark::kMicrosecond);

// Binding a fresh animator to the controller (what a pooled pedestrian or a skin swap costs).
void BM_AnimatorBind(benchmark::State& state) {
    Crowd c = MakeCrowd(1);
    const auto* controller = c.world->GetAsset<AnimatorController>("anim/character");
    Animator* a = c.animators[0];
    for (auto _ : state) {
        a->SetRuntimeAnimatorController(nullptr);
        a->SetRuntimeAnimatorController(controller);
        a->Advance(1.0f / 60); // finds the parts and takes their rest pose
    }
}
BENCHMARK(BM_AnimatorBind)->Unit(benchmark::kMicrosecond);

} // namespace
