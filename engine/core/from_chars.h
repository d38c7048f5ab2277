#pragma once
// std::from_chars and std::to_chars for every number type. The WebAssembly tool chain's C++ library
// reads and writes only integers with them; there floating-point text goes through strtod, held to
// from_chars' rules (no leading space or '+', no hexadecimal, the C locale), and through printf with
// the fewest digits that read back to the same value. Those two ways are built everywhere under their
// own names (FloatFromText, FloatToText), so that they are tested against the standard ones natively.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace engine {

// Reads a float, double or long double as std::from_chars does in its general format.
template <class T>
std::from_chars_result FloatFromText(const char* first, const char* last, T& value) {
    static_assert(std::is_floating_point_v<T>);
    const std::string text(first, last);
    const char* s = text.c_str();
    if (text.empty() || std::isspace(static_cast<unsigned char>(s[0])) || s[0] == '+')
        return {first, std::errc::invalid_argument};
    const size_t sign = s[0] == '-' ? 1 : 0;
    if (text.size() > sign + 1 && s[sign] == '0' && (s[sign + 1] == 'x' || s[sign + 1] == 'X')) {
        value = sign ? -T(0) : T(0); // from_chars reads the "0" and stops at the "x"
        return {first + sign + 1, std::errc()};
    }
    char* end = nullptr;
    errno = 0;
    T v;
    if constexpr (std::is_same_v<T, float>)
        v = std::strtof(s, &end);
    else if constexpr (std::is_same_v<T, double>)
        v = std::strtod(s, &end);
    else
        v = std::strtold(s, &end);
    if (end == s) return {first, std::errc::invalid_argument};
    // strtod says ERANGE for a result below the normal range too; from_chars takes a subnormal value
    // and refuses only what is lost to zero or infinity.
    if (errno == ERANGE && (v == T(0) || std::isinf(v)))
        return {first + (end - s), std::errc::result_out_of_range};
    value = v;
    return {first + (end - s), std::errc()};
}

// Writes a float or double with the fewest significant digits that read back to the same value.
template <class T>
std::to_chars_result FloatToText(char* first, char* last, T value) {
    static_assert(std::is_floating_point_v<T>);
    char buf[64];
    int n = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (static_cast<T>(std::strtod(buf, nullptr)) == value) break;
    }
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, std::errc()};
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#ifdef _LIBCPP_VERSION
    if constexpr (std::is_floating_point_v<T>)
        return FloatFromText(first, last, value);
    else
#endif
        return std::from_chars(first, last, value);
}

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
#ifdef _LIBCPP_VERSION
    if constexpr (std::is_floating_point_v<T>)
        return FloatToText(first, last, value);
    else
#endif
        return std::to_chars(first, last, value);
}

} // namespace engine
