// Writes the starting corpus of the save fuzzers into the folder named on the command line.
#include "fuzz/save_seeds.h"
#include "game/flow/save_codec.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    // Exactly one argument is taken; anything else prints the usage and returns 2, while a bad
    // seed or a failed write returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::vector<fuzz::Bytes> seeds = fuzz::SaveSeeds();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i) + ".fun";
        // Each seed is decoded just before it is written, so a record the decoder refuses stops
        // the run; the files of earlier seeds stay in the folder.
        if (const game::DecodeResult r = game::DecodeSaveData(seeds[i]); !r.ok()) {
            std::fprintf(stderr, "seed %zu does not decode: %s\n", i, r.error.c_str());
            return 1;
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()),
                  static_cast<std::streamsize>(seeds[i].size()));
        // A stream that could not open ignores the write and stays failed, so this one test also
        // catches a folder that does not exist.
        if (!out) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
