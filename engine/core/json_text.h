#pragma once
// Content text as JSON (comments allowed), with the place of the first fault when it is not JSON.
#include "engine/core/json_reader.h"

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

namespace engine {

// True with out set when text is JSON; otherwise false and err is "not valid JSON at line 3, column 7:
// syntax error while parsing value - unexpected ','; ...".
template <class JsonType = nlohmann::json>
bool ParseJsonText(const std::string& text, JsonType& out, std::string& err) {
    if constexpr (std::is_same_v<JsonType, Json>) {
        // Content as it is written is read quickly; nlohmann's parser takes what the quick reader leaves.
        if (Json quick; ReadJsonQuickly(text, quick)) {
            out = std::move(quick);
            return true;
        }
    }
    try {
        out = JsonType::parse(text, nullptr, true, true);
        return true;
    } catch (const typename JsonType::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ...", or a number too big
        // for a double: "[json.exception.out_of_range.406] number overflow parsing '1e400'".
        const std::string marker = "parse error at ";
        if (size_t at = what.find(marker); at != std::string::npos) {
            err = "not valid JSON at " + what.substr(at + marker.size());
            return false;
        }
        if (size_t close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        err = "not valid JSON: " + what;
        return false;
    }
}

} // namespace engine
