#pragma once
// A quick reader of content text into JSON documents. Content is plain JSON (objects, arrays, strings
// with the usual escapes, numbers, true, false, null) with comments; for such text this gives exactly the
// document nlohmann's parser gives, a few times faster. For anything else (a fault, a number out of
// range, a document nested very deep) it gives up, and the caller parses the text with nlohmann, which
// then also names the fault.
#include "engine/core/reflect.h"

#include <string_view>

namespace engine {

// True with out set when the text was read; false (out unspecified) when it gave up.
bool ReadJsonQuickly(std::string_view text, Json& out);

} // namespace engine
