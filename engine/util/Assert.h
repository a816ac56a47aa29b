#pragma once
// KESTRUNE_ASSERT(condition, message): a programming error, caught where it is made. It stays on
// in debug and sanitizer builds (KESTRUNE_ASSERTS, set by the top-level CMakeLists.txt) and costs
// nothing in release. On failure it prints the condition, the message and where, then aborts, so a
// debugger or the sanitizer's report stops at the caller's mistake instead of at its consequences.
// Failures from outside the program (files, data, the network) are never asserted: they are
// engine::Result values (engine/util/Result.h).

namespace engine::detail {
[[noreturn]] void assertionFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace engine::detail

#if defined(KESTRUNE_ASSERTS)
#define KESTRUNE_ASSERT(condition, message)                                               \
  ((condition) ? static_cast<void>(0)                                                     \
               : ::engine::detail::assertionFailed(#condition, message, __FILE__, __LINE__))
#else
#define KESTRUNE_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
