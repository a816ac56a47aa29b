/*
 * Reports a failed KESTRUNE_ASSERT on stderr, then ends the process.
 */
#include "engine/util/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void assertionFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
  // abort() need not flush open streams, so the report goes out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine::detail
