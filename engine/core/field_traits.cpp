/*
 * Turns parsed JSON into numbers, strings, vectors, colours, enum indexes and reflected structs. A
 * plain-value reader checks the JSON type first, reports a mismatch by returning false with a
 * message in err, and assigns its output only once the whole value has passed. Vectors, rotations
 * and colour arrays share ReadFloats, while ReadStruct hands each member to the field's own reader
 * and puts the type and field name in front of its error, so nested failures read as a path.
 */
#include "engine/core/field_traits.h"

#include "engine/core/log.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Names the kind of value found, for the "got ..." end of error messages. Signed and unsigned
// integers both fall through to the default.
std::string Got(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a bool";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_float:
        return "a fractional number";
    default:
        return "a number";
    }
}

// Fills out[0] up to the array's length, so out needs room for maxCount floats, and entries past a
// shorter array keep what the caller put there. A failure can leave out half written, which is why
// callers pass a local buffer.
bool ReadFloats(const Json& v, float* out, size_t minCount, size_t maxCount, const char* what,
                std::string& err) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
        err = Cat("expected ", what, ", got ", Got(v));
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
            err = Cat("expected ", what, ", element ", i, " is ", Got(v[i]));
            return false;
        }
        // The element's own message goes to a separate string so that it can be wrapped with the
        // index.
        std::string e;
        if (!ReadJson(v[i], out[i], e)) {
            err = Cat("expected ", what, ", element ", i, ": ", e);
            return false;
        }
    }
    return true;
}

// Returns 0 to 15 for a digit of either case, or -1, which callers must test before using the
// value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

bool ReadJson(const Json& v, int& out, std::string& err) {
    if (v.is_number_integer()) {
        // The wider type lets 2147483648 be refused by the range check instead of being changed by
        // the cast to int.
        auto n = v.get<long long>();
        if (n < INT32_MIN || n > INT32_MAX) {
            err = Cat("integer ", n, " is out of range");
            return false;
        }
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_number_unsigned() && v.get<unsigned long long>() <= INT32_MAX) {
        out = static_cast<int>(v.get<unsigned long long>());
        return true;
    }
    err = "expected an integer, got " + Got(v);
    return false;
}

bool ReadJson(const Json& v, float& out, std::string& err) {
    if (!v.is_number()) {
        err = "expected a number, got " + Got(v);
        return false;
    }
    // Checked as a double before narrowing: 1e39 is a valid double but exceeds FLT_MAX, so it is
    // refused.
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        err = "the number " + NumberText(d) + " is too large";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Whole numbers below 1e15 in size print in full, so 1234567 stays "1234567" where %g would give
// "1.23457e+06". Everything else uses %g with its six significant digits. Either form fits the
// 32-byte buffer.
std::string NumberText(double v) {
    char buf[32];
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::trunc(v))
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool ReadJson(const Json& v, bool& out, std::string& err) {
    if (!v.is_boolean()) {
        err = "expected true or false, got " + Got(v);
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool ReadJson(const Json& v, std::string& out, std::string& err) {
    if (!v.is_string()) {
        err = "expected a string, got " + Got(v);
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool ReadJson(const Json& v, Vector2& out, std::string& err) {
    float f[2];
    if (!ReadFloats(v, f, 2, 2, "[x, y]", err)) return false;
    out = {f[0], f[1]};
    return true;
}

bool ReadJson(const Json& v, Vector3& out, std::string& err) {
    float f[3];
    if (!ReadFloats(v, f, 3, 3, "[x, y, z]", err)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool ReadJson(const Json& v, Quaternion& out, std::string& err) {
    float f[4];
    if (!ReadFloats(v, f, 3, 4, "Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]", err))
        return false;
    // The array's length picks the meaning. f[3] is unset for three elements and is read only in
    // the quaternion case, where normalizing lets the file hold rounded components.
    out =
        v.size() == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion{f[0], f[1], f[2], f[3]}.normalized();
    return true;
}

bool ReadJson(const Json& v, Color& out, std::string& err) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            int c[4] = {0, 0, 0, 255};
            bool ok = true;
            // i steps over digit pairs after the '#': for "#FF8000" it takes 0, 2 and 4, giving
            // 255, 128 and 0, and alpha keeps its preset 255. Nine characters add i = 6, which
            // fills alpha.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    c[i / 2] = hi * 16 + lo;
            }
            if (ok) {
                out = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
                return true;
            }
        }
        err = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"";
        return false;
    }
    // The preset alpha of 1 survives when the array has only three elements.
    float f[4] = {0, 0, 0, 1};
    if (!ReadFloats(v, f, 3, 4, "a colour [r, g, b] or [r, g, b, a] or \"#RRGGBB\"", err)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool ReadEnumName(const Json& v, std::span<const char* const> names, int& index, std::string& err) {
    // Built up front because both error messages below list the allowed names.
    std::string members;
    for (size_t i = 0; i < names.size(); ++i)
        members += (i ? ", " : "") + std::string(names[i]);
    if (!v.is_string()) {
        err = "expected one of " + members + " (by name), got " + Got(v);
        return false;
    }
    const std::string& s = v.get_ref<const std::string&>();
    // The match is exact, including case, and the first of any duplicate names wins.
    for (size_t i = 0; i < names.size(); ++i)
        if (s == names[i]) {
            index = static_cast<int>(i);
            return true;
        }
    err = "\"" + s + "\" is not one of " + members;
    return false;
}

bool JsonIsArray(const Json& v) {
    return v.is_array();
}
bool JsonIsNull(const Json& v) {
    return v.is_null();
}
size_t JsonSize(const Json& v) {
    return v.size();
}
const Json& JsonAt(const Json& v, size_t i) {
    return v[i];
}

// The result tells only whether v was an object: it is still true when f returns false and ends
// the loop early, so a caller must record f's failure itself.
bool JsonForEachMember(const Json& v, const std::function<bool(const std::string&, const Json&)>& f) {
    if (!v.is_object()) return false;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (!f(it.key(), it.value())) break;
    return true;
}

bool ReadStruct(const TypeInfo& info, void* obj, const Json& v, ReadContext& ctx, std::string& err) {
    if (!v.is_object()) {
        err = "expected an object with the fields of " + info.name + ", got " + Got(v);
        return false;
    }
    // Driven by the JSON members, so fields the file leaves out keep their present values and an
    // unknown key is an error. Fields read before a failing one stay changed.
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldEntry* f = info.FindField(it.key());
        if (!f) {
            err = Cat(info.name, " has no field \"", it.key(), "\"");
            return false;
        }
        // toOwner turns the struct's address into the one the field's reader expects.
        if (!f->field->Read(f->toOwner(obj), it.value(), ctx, err)) {
            err = Cat(info.name, ".", it.key(), ": ", err);
            return false;
        }
    }
    return true;
}

Component* FindComponentFor(GameObject& obj, const Json& v, const std::function<bool(const Component*)>& isT,
                            const TypeRegistry& reg, std::string& err) {
    // Stays empty when v is not an object or has no string under "component"; then the first
    // component passing isT is taken.
    std::string wanted;
    if (v.is_object())
        if (auto it = v.find("component"); it != v.end() && it->is_string()) wanted = it->get<std::string>();
    for (auto& c : obj.components()) {
        if (!isT(c.get())) continue;
        if (!wanted.empty()) {
            const TypeInfo* t = reg.Find(wanted);
            if (!t) {
                err = "no component type \"" + wanted + "\"";
                return nullptr;
            }
            if (!t->isInstance || !t->isInstance(c.get())) continue;
        }
        return c.get();
    }
    // Without a wanted name err is left alone, so the caller can tell this case by an empty err
    // and supply its own message.
    if (!wanted.empty()) err = Cat("the object \"", obj.name, "\" has no matching ", wanted, " component");
    return nullptr;
}

} // namespace engine
