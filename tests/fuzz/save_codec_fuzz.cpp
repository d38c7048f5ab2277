// libFuzzer target for the save-file decoder. Whatever the bytes, decoding must return either a record
// or a reason, and a record it accepts must survive being written and read again unchanged.
#include "game/flow/save_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const game::DecodeResult first = game::DecodeSaveData(std::span(data, size));
    if (!first.ok()) {
        if (first.error.empty()) std::abort(); // a rejection must say why
        return 0;
    }
    if (!first.error.empty()) std::abort();
    const std::vector<std::uint8_t> written = game::EncodeSaveData(*first.data);
    const game::DecodeResult second = game::DecodeSaveData(written);
    if (!second.ok() || !(*second.data == *first.data)) std::abort();
    if (game::EncodeSaveData(*second.data) != written) std::abort();
    return 0;
}
