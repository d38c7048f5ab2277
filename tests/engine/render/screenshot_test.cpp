// Screenshots: the PNG writer, the shell's options, and a whole windowed run that writes one.
#include "engine/core/world.h"
#include "engine/platform/shell_options.h"
#include "engine/platform/window_shell.h"
#include "engine/render/png.h"
#include "engine/render/render_types.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <stb_image.h>

namespace {

std::string TempPng(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("ht_") + name + "_" + std::to_string(getpid()) + ".png"))
        .string();
}

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int yFromTop) const { return &px[(static_cast<size_t>(yFromTop) * w + x) * 4]; }
};

Decoded Load(const std::string& path) {
    Decoded d;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &d.w, &d.h, &n, 4);
    if (data) {
        d.px.assign(data, data + static_cast<size_t>(d.w) * d.h * 4);
        stbi_image_free(data);
    }
    return d;
}

TEST(Png, RowsComeOutTopFirst) {
    // Two rows as the GPU hands them over: bottom (red) first, then top (blue).
    std::vector<uint8_t> px = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::string path = TempPng("rows");
    std::string err;
    ASSERT_TRUE(engine::WritePng(path, 2, 2, px, err)) << err;
    Decoded d = Load(path);
    ASSERT_EQ(d.w, 2);
    ASSERT_EQ(d.h, 2);
    EXPECT_EQ(d.at(0, 0)[2], 255) << "the top row of the file is blue";
    EXPECT_EQ(d.at(0, 1)[0], 255) << "the bottom row is red";
    std::filesystem::remove(path);
}

TEST(Png, BadRequestsFailWithAReason) {
    std::string err;
    EXPECT_FALSE(engine::WritePng("/nonexistent-folder/x.png", 1, 1, {0, 0, 0, 0}, err));
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
    EXPECT_FALSE(engine::WritePng(TempPng("short"), 4, 4, {0, 0, 0, 0}, err)) << "too few pixels";
}

TEST(ShellOptions, ReadsScreenshotAndFrame) {
    struct Case {
        std::vector<const char*> argv;
        bool ok;
        std::string file;
        long long frame;
    } cases[] = {
        {{"haultown", "--screenshot", "a.png", "--at-frame", "30"}, true, "a.png", 30},
        {{"haultown", "--screenshot=b.png"}, true, "b.png", 1},
        {{"haultown", "--at-frame=3", "--screenshot", "c.png"}, true, "c.png", 3},
        {{"haultown", "--frames", "5"}, true, "", 1},
        {{"haultown", "--at-frame", "4"}, false, "", 0},
        {{"haultown", "--screenshot", "d.png", "--at-frame", "0"}, false, "", 0},
        {{"haultown", "--screenshot", "d.png", "--at-frame", "x1"}, false, "", 0},
        {{"haultown", "--screenshot="}, false, "", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> joined =
            engine::JoinShellArgs(static_cast<int>(c.argv.size()), c.argv.data());
        std::vector<std::string> extra;
        for (const std::string& a : joined)
            if (a.starts_with("--screenshot") || a.starts_with("--at-frame")) extra.push_back(a);
        engine::ShellOptions o;
        std::string err;
        ASSERT_EQ(engine::ParseShellOptions(extra, o, err), c.ok) << c.argv[1] << ": " << err;
        if (!c.ok) {
            EXPECT_FALSE(err.empty());
            continue;
        }
        EXPECT_EQ(o.screenshot, c.file);
        EXPECT_EQ(o.atFrame, c.frame);
    }
}

TEST(WindowShell, WritesTheAskedFrameAndStops) {
    engine::TypeRegistry registry;
    engine::RegisterRenderTypes(registry);
    engine::World world(registry);
    world.SetContentDir(std::string(HT_TEST_DIR) + "/engine/render/content");
    std::string path = TempPng("shell");
    int frames = 0;
    world.AddSystem(engine::Phase::FrameStart, [&] { frames++; });
    {
        engine::WindowShell shell;
        engine::ShellOptions so;
        so.screenshot = path;
        so.atFrame = 3;
        std::string err;
        ASSERT_TRUE(shell.Open(world, {}, so, err)) << err;
        ASSERT_TRUE(world.LoadSceneFromText("Shot", R"({"objects": [
          {"name": "Camera", "position": [0, 0, -5], "components": [{"type": "Camera"}]},
          {"name": "Box", "scale": [3, 3, 3], "components": [
            {"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#10E020"}]}]})",
                                            engine::LoadSceneMode::Single));
        EXPECT_EQ(shell.Run(), 0);
    }
    EXPECT_EQ(frames, 3);
    Decoded d = Load(path);
    ASSERT_EQ(d.w, engine::WindowShell::kDefaultWidth);
    ASSERT_EQ(d.h, engine::WindowShell::kDefaultHeight);
    const uint8_t* mid = d.at(d.w / 2, d.h / 2);
    EXPECT_NEAR(mid[0], 0x10, 3);
    EXPECT_NEAR(mid[1], 0xE0, 3);
    EXPECT_NEAR(mid[2], 0x20, 3);
    std::filesystem::remove(path);
}

} // namespace
