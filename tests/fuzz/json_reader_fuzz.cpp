// libFuzzer target for the quick reader of content JSON. Whatever the bytes, it either gives up or gives
// exactly nlohmann's document (number kinds included), and never crashes; nlohmann's parser runs with
// comments allowed, as the game's loader runs it.
#include "engine/core/json_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {
// Equal values of equal kinds all the way down (nlohmann's == takes 1 and 1u and 1.0 as equal).
bool Same(const engine::Json& a, const engine::Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !Same(ia.value(), ib.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) // the same double, bit for bit (-0.0 is not 0.0)
        return a.dump() == b.dump();
    return a == b;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Json quick;
    if (!engine::ReadJsonQuickly(text, quick)) return 0;
    engine::Json theirs;
    try {
        theirs = engine::Json::parse(text, nullptr, true, true);
    } catch (const engine::Json::exception&) {
        std::abort(); // the quick reader took text that nlohmann refuses
    }
    if (!Same(quick, theirs)) std::abort();
    return 0;
}
