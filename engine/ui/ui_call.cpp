/*
 * Turns operations that a scene file binds by name into calls on live components. Reading a
 * binding keeps its argument as a variant, where an empty value means that none was given. One
 * shared look-up resolves target and method name afresh for each check and each call, so nothing
 * resolved is kept between uses, and checking and invoking judge a binding by the same rules.
 */
#include "engine/ui/ui_call.h"

#include "engine/core/world.h"

#include <nlohmann/json.hpp>

namespace engine {

bool FieldTraits<MethodArg>::Read(const Json& v, MethodArg& out, ReadContext&, std::string& err) {
    if (v.is_null())
        out = std::monostate{};
    else if (v.is_boolean())
        out = v.get<bool>();
    else if (v.is_number_integer() || v.is_number_unsigned()) {
        // Whole numbers go through the int reader, whose error is passed on: 3 is kept as an int,
        // 3.0 as a float.
        std::string e;
        int i = 0;
        if (!ReadJson(v, i, e)) {
            err = e;
            return false;
        }
        out = i;
    } else if (v.is_number_float())
        out = v.get<float>();
    else if (v.is_string())
        out = v.get<std::string>();
    else {
        err = "an argument must be true or false, a number or a string";
        return false;
    }
    return true;
}

void UiCall::Reflect(TypeBuilder<UiCall>& t) {
    t.Field("target", &UiCall::target).Field("method", &UiCall::method).Field("argument", &UiCall::argument);
}

namespace {
// On failure returns null and sets problem to the words that follow "a bound operation" in the
// callers' log lines.
const MethodInfo* Lookup(World& world, const UiCall& call, std::string& problem) {
    Component* target = call.target.get();
    if (!target) {
        problem = call.target.unset() ? "has no target" : "targets an object that is gone";
        return nullptr;
    }
    const TypeInfo* type = world.registry().TypeOf(*target);
    if (!type) {
        problem = "targets a component type that is not registered";
        return nullptr;
    }
    const MethodInfo* m = type->FindMethod(call.method);
    if (!m) problem = Cat("names \"", call.method, "\", which ", type->name, " does not offer");
    return m;
}
} // namespace

void InvokeUiCalls(World& world, const std::vector<UiCall>& calls, const MethodArg& dynamic,
                   const std::string& source) {
    // Copied first: an operation may change or destroy the widget that holds the list.
    std::vector<UiCall> list = calls;
    for (const UiCall& call : list) {
        std::string problem;
        // Looked up just before its own call, so a target destroyed by an earlier operation in the
        // list is noticed here.
        const MethodInfo* m = Lookup(world, call, problem);
        if (!m) {
            world.log().Error(Cat(source, ": a bound operation ", problem, "; skipped"));
            continue;
        }
        Component* target = call.target.get();
        const TypeInfo* type = world.registry().TypeOf(*target);
        const MethodArg& arg =
            std::holds_alternative<std::monostate>(call.argument) ? dynamic : call.argument;
        m->invoke(type->self(target), arg);
    }
}

bool CheckUiCalls(World& world, const std::vector<UiCall>& calls, const std::string& source) {
    // Goes on after a failure, so that one run logs each broken binding.
    bool ok = true;
    for (const UiCall& call : calls) {
        std::string problem;
        if (!Lookup(world, call, problem)) {
            world.log().Error(Cat(source, ": a bound operation ", problem));
            ok = false;
        }
    }
    return ok;
}

} // namespace engine
