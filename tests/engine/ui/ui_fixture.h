#pragma once
// A world with the UI types, a screen of a chosen size, touch input and the UI service, and a
// component whose operations buttons and toggles can bind to.
#include "engine/core/field_traits.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "engine/render/render_types.h"
#include "engine/render/render_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"

#include <gtest/gtest.h>
#include <memory>

namespace testui {

// Counts what it is asked to do.
class Counter : public engine::Component {
public:
    int clicks = 0;
    bool lastFlag = false;
    int flags = 0;
    int lastNumber = 0;
    void Click() { clicks++; }
    void SetFlag(bool b) {
        lastFlag = b;
        flags++;
    }
    void SetNumber(int n) { lastNumber = n; }
    static void Reflect(engine::TypeBuilder<Counter>& t) {
        t.Method("Click", &Counter::Click)
            .Method("SetFlag", &Counter::SetFlag)
            .Method("SetNumber", &Counter::SetNumber);
    }
};

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterRenderTypes(registry);
        engine::RegisterUiTypes(registry);
        registry.AddComponent<Counter>("Counter");
        world = std::make_unique<engine::World>(registry);
        world->SetService<engine::Screen>(&screen);
        touch.Attach(*world);
        ui.Attach(*world);
    }
    void TearDown() override {
        ui.Detach();
        touch.Detach();
        world->SetService<engine::Screen>(nullptr);
    }
    bool Load(const std::string& objects) {
        bool ok =
            world->LoadSceneFromText("UI", "{\"objects\": [" + objects + "]}", engine::LoadSceneMode::Single);
        engine::LayoutUi(*world);
        return ok;
    }
    template <class T>
    T* Get(const char* path) {
        engine::GameObject* o = world->Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // One frame with a finger event before it.
    void Step() { world->Step(1.0f / 60); }

    engine::TypeRegistry registry;
    std::unique_ptr<engine::World> world;
    engine::Screen screen{1080, 1920, 400};
    engine::TouchInput touch;
    engine::UiSystem ui;
};

} // namespace testui
