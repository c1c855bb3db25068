#pragma once

// In a build with CHAIN_TRACE defined, every value the walk visits is written on
// standard error as it is visited; in every other build, nothing is.

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace chain {

#if defined(CHAIN_TRACE)
inline constexpr bool tracing = true;
#else
inline constexpr bool tracing = false;
#endif

// In a trace build, writes the line "b i c": the walk visited the value i of level b
// (the b of the f that visits it) and counted c set bits in it.
inline void trace(std::int64_t b, std::int64_t i, std::int64_t c) {
  if constexpr (tracing)
    std::fprintf(stderr, "%" PRId64 " %" PRId64 " %" PRId64 "\n", b, i, c);
}

}  // namespace chain
