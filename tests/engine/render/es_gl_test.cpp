// The same shaders on an OpenGL ES 3.0 context, as phones have.
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "tests/engine/render/gl_fixture.h"

#include <cstring>

namespace {

// Draws one box through the GL renderer on an offscreen OpenGL ES context and reads back the
// middle pixel, which shows that the shaders compile there and give the material's colour. The
// world and render service outlive the inner block that holds the context and renderer, so the
// backend is unset before that block ends.
TEST(OpenGlEs, ShadersCompileAsGlslEs300AndDraw) {
    engine::TypeRegistry registry;
    engine::RegisterRenderTypes(registry);
    engine::World world(registry);
    engine::Screen screen{64, 64, 0};
    world.SetService<engine::Screen>(&screen);
    engine::RenderWorld render;
    render.Attach(world);
    {
        testgl::GlContext ctx;
        std::string err;
        ASSERT_TRUE(ctx.Open(64, 64, err, true)) << "no offscreen OpenGL ES context: " << err;
        const char* version = reinterpret_cast<const char*>(ctx.gl.GetString(GL_VERSION));
        ASSERT_NE(std::strstr(version, "OpenGL ES"), nullptr) << version;
        // Declared after the context, so it is destroyed before it, while GL calls can still be
        // made.
        engine::GlRenderer renderer(ctx.gl, world.log());
        EXPECT_EQ(renderer.shaderVersionLine().rfind("#version 300 es", 0), 0u);
        ASSERT_TRUE(renderer.Init(err)) << err;
        render.SetBackend(&renderer);
        auto* cam = world.CreateGameObject("Camera");
        cam->transform().SetPosition({0, 0, -4});
        cam->AddComponent<engine::Camera>();
        auto* box = world.CreateGameObject("Box")->AddComponent<engine::MeshRenderer>();
        box->material = render.CreateMaterial(engine::Color::Hex(0xFF8000), false, true);
        world.Step(1.0f / 60);
        int w = 0, h = 0;
        std::vector<uint8_t> px = renderer.ReadScreen(w, h);
        // Four bytes per pixel, row by row: at 64 by 64 the middle pixel starts at byte (32 * 64 +
        // 32) * 4 = 8320.
        size_t mid = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
        EXPECT_NEAR(px[mid], 255, 3);
        EXPECT_NEAR(px[mid + 1], 128, 3);
        EXPECT_NEAR(px[mid + 2], 0, 3);
        render.SetBackend(nullptr);
    }
    render.Detach();
    world.SetService<engine::Screen>(nullptr);
}

} // namespace
