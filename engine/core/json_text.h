#pragma once
// Content text as JSON (comments allowed), with the place of the first fault when it is not JSON.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// True with out set when text is JSON; otherwise false and err is "not valid JSON at line 3, column 7:
// syntax error while parsing value - unexpected ','; ...".
template <class JsonType = nlohmann::json>
bool ParseJsonText(const std::string& text, JsonType& out, std::string& err) {
    try {
        out = JsonType::parse(text, nullptr, true, true);
        return true;
    } catch (const typename JsonType::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..."
        const std::string marker = "parse error at ";
        if (size_t at = what.find(marker); at != std::string::npos)
            what = what.substr(at + marker.size());
        else if (size_t close = what.find("] "); close != std::string::npos)
            what = what.substr(close + 2);
        err = "not valid JSON at " + what;
        return false;
    }
}

} // namespace engine
