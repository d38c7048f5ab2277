// The game binary: plays the game, or runs it headless for tests, bots and benchmarks.
#include "engine/platform/headless.h"
#include "game/register.h"

#include <cstdio>

namespace {
constexpr const char* kBootScene = "Boot";
}

int main(int argc, char** argv) {
    engine::RunOptions opts;
    std::string err;
    if (!engine::ParseRunOptions(argc, argv, opts, err)) {
        std::fprintf(stderr, "haultown: %s\n%s", err.c_str(), engine::RunOptionsHelp().c_str());
        return 2;
    }
    if (opts.help) {
        std::fputs(engine::RunOptionsHelp().c_str(), stdout);
        return 0;
    }
    if (!opts.headless) {
        // The window shell is not there yet: play headless and say so.
        std::fprintf(stderr, "haultown: no window shell in this build yet; running headless\n");
        opts.headless = true;
    }

    engine::TypeRegistry registry;
    game::RegisterGameTypes(registry);
    engine::World world(registry, opts.seed);
    world.log().SetQuiet(opts.quiet);
    world.SetContentDir(engine::ResolveContentDir(opts, argv[0], HT_CONTENT_DIR));
    world.SetDataDir(engine::ResolveDataDir(opts));

    const std::string first = opts.scene.empty() ? kBootScene : opts.scene;
    if (!world.LoadSceneNow(first)) {
        std::fprintf(stderr, "haultown: the first scene \"%s\" could not be loaded\n", first.c_str());
    }
    engine::RunSummary summary = engine::RunHeadless(world, opts);
    std::printf("%s\n", engine::SummaryJson(summary).c_str());
    return summary.errors > 0 && summary.frames == 0 ? 1 : 0;
}
