#pragma once
// VEX_ASSERT(condition, message): for programming errors only (a broken invariant, a caller
// breaking a documented rule), never for bad input or a failing service. A debug build stops at
// once with the place and the message; a release build (NDEBUG) neither checks nor evaluates it.
//
//   VEX_ASSERT(batchDepth > 0, "EndBatch without BeginBatch");

namespace engine {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
}

#ifdef NDEBUG
#define VEX_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#else
#define VEX_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::engine::AssertFailed(#condition, message, __FILE__, __LINE__))
#endif
