#pragma once
// Integer arithmetic that stops at the ends of the int range instead of wrapping round: balances,
// scores and counters that content or a save file can push to the limit stay at the limit.
//
//   money = engine::AddSaturated(money, pickup); // INT_MAX + 10 stays INT_MAX
#include <algorithm>
#include <climits>

namespace engine {

constexpr int AddSaturated(int a, int b) {
    int r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT_MAX : INT_MIN;
    return r;
}

constexpr int SubSaturated(int a, int b) {
    int r = 0;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT_MAX : INT_MIN;
    return r;
}

constexpr int MulSaturated(int a, int b) {
    int r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) == (b < 0) ? INT_MAX : INT_MIN;
    return r;
}

// A wide value brought into [lo, hi].
constexpr int ClampToInt(long long v, int lo = INT_MIN, int hi = INT_MAX) {
    return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

} // namespace engine
