// Screenshots: the PNG writer and the shell's options (a windowed run that writes one:
// window_gl_test.cpp).
#include "engine/platform/shell_options.h"
#include "engine/render/png.h"
#include "tests/engine/render/png_file.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using testpng::Decoded;
using testpng::Load;
using testpng::TempPng;

// Writes small images with the PNG writer, decodes them again to check the pixels, and checks how
// the shell reads its screenshot options. The writer takes rows bottom first while a decoded image
// is addressed from the top, so the row order must come out turned over. Options go through
// joining, then a filter, then the parser, and a refused set has to leave a message.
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
    // Four by four pixels at four bytes each need 64 bytes and the vector holds 4, so the size has
    // to be refused before the pixels are read.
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
        // The filter works on joined arguments: with "--at-frame" and "30" still apart, the "30"
        // would match neither prefix and be lost.
        for (const std::string& a : joined)
            if (a.starts_with("--screenshot") || a.starts_with("--at-frame")) extra.push_back(a);
        // Fresh options for each case let the defaults show: "--screenshot=b.png" alone must give
        // frame 1.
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

} // namespace
