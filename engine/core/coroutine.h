#pragma once
// The coroutine types the frame routines are written against. C++20's <coroutine> where the standard
// library has it; the older <experimental/coroutine> (the same types, which the compiler accepts for
// C++20 coroutines) where it does not, as in the WebAssembly tool chain's library.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
} // namespace engine::co
#else
#include <experimental/coroutine>
// clang 14 takes C++20 coroutines against these types and says it will stop doing so in its next version;
// the tool chain that needs them is pinned at this one.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine::co
#endif
