#pragma once

// The core clock, measured: a chain of additions, each waiting for the one before, takes
// one cycle an addition on x86-64, so its time gives the cycles a second that the core
// runs at now, whatever the nominal rate.

#include <chrono>
#include <cstdint>

namespace bench {

// The cycles a second of this core, from 2^22 turns of 16 dependent additions (some
// 25 ms); 0 off x86-64.
inline double core_clock() {
#if defined(__x86_64__)
  constexpr std::int64_t turns = std::int64_t{1} << 22;
  std::int64_t n = turns;
  std::int64_t x = 0;
  const auto start = std::chrono::steady_clock::now();
  asm volatile(
      "1:\n\t.rept 16\n\taddq $1, %[x]\n\t.endr\n\t"
      "decq %[n]\n\tjnz 1b"
      : [x] "+r"(x), [n] "+r"(n)
      :
      : "cc");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 16.0 * static_cast<double>(turns) / seconds;
#else
  return 0;
#endif
}

}  // namespace bench
