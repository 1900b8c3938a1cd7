/*
 * Reports a failed assertion on stderr, flushes the text so it isn't lost, then aborts the
 * process.
 */
#include "engine/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "vexmora: %s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine
