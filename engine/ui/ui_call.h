#pragma once
// A public operation bound by name in a scene file: what a button click or a toggle change calls.
//   "onClick": [{"target": {"ref": "Windows/Main", "component": "MainWindows"}, "method": "OpenSkinStorage"}]
// An optional "argument" (true, 3, 0.5 or "text") is passed to an operation that takes one; a toggle
// passes its new state to a bool operation bound without an argument.
#include "engine/core/field_traits.h"

#include <string>
#include <vector>

namespace engine {

template <>
struct FieldTraits<MethodArg> {
    static bool Read(const Json& v, MethodArg& out, ReadContext& ctx, std::string& err);
    static void Copy(const MethodArg& src, MethodArg& dst, const CopyMap&) { dst = src; }
};

struct UiCall {
    Ref<Component> target;
    std::string method;
    MethodArg argument;

    static void Reflect(TypeBuilder<UiCall>& t);
};

// Calls every bound operation in order. A call whose target is gone or whose operation does not
// exist is skipped with an error line naming the source (the button's object). dynamic is passed to
// operations that take an argument when the binding gives none.
void InvokeUiCalls(World& world, const std::vector<UiCall>& calls, const MethodArg& dynamic,
                   const std::string& source);

// Checks the bindings once (after loading): false with a line per broken binding in the log.
bool CheckUiCalls(World& world, const std::vector<UiCall>& calls, const std::string& source);

} // namespace engine
