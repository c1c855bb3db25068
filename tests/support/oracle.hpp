#pragma once

// Arithmetic that the tests check the programs against, done independently of them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;
#endif

// x^e mod 1000000007, for x >= 0 and e >= 0, by left-to-right binary powering: a second
// method, independent of binpow's right-to-left recursion. Both factors of every
// product are below the modulus, under 2^30, so no product reaches 2^60.
inline std::int64_t power(std::int64_t x, std::int64_t e) {
  const std::uint64_t p = 1000000007;
  const std::uint64_t base = static_cast<std::uint64_t>(x) % p;
  std::uint64_t r = 1;
  for (int bit = 62; bit >= 0; --bit) {
    r = r * r % p;
    if ((e >> bit) & 1) r = r * base % p;
  }
  return static_cast<std::int64_t>(r);
}

// divsplit's output for a split: the count, then every factor followed by a space.
inline std::string listing(const std::vector<std::int64_t>& factors) {
  std::string s = std::to_string(factors.size()) + "\n";
  for (const std::int64_t d : factors) s += std::to_string(d) + " ";
  return s + "\n";
}

// Every divisor of m > 0, by trial division up to its square root.
inline std::vector<std::int64_t> divisors(std::int64_t m) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = 1; i * i <= m; ++i) {
    if (m % i == 0) out.push_back(i), out.push_back(m / i);
  }
  return out;
}

// The output divsplit must give for n and k, found from the full list of divisors of
// what is left at every step: any 32-bit n and k.
inline std::string expected_split(std::int64_t n, std::int64_t k) {
  std::vector<std::int64_t> factors;
  while (n != 1) {
    std::int64_t best = -1;
    if (n > 0) {
      for (const std::int64_t d : divisors(n)) {
        if (d <= k) best = std::max(best, d);
      }
    }
    if (best < 2) return "-1\n";
    factors.push_back(best);
    n /= best;
  }
  return listing(factors);
}

#if defined(__x86_64__)
// What the processor reports through CPUID, with the registers the operating system
// saves (XCR0, read by xgetbv): AVX2 where both the ymm state is saved and CPUID leaf 7
// has AVX2; AVX-512F and BW, with AVX2, where the zmm and mask states are saved too.
// Apart from the compiler's own check, and right under an emulator's -cpu, which answers
// CPUID itself.
struct Processor {
  bool avx = false;
  bool avx2 = false;
  bool avx512 = false;
};

inline Processor processor() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  Processor p;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return p;
  const bool osxsave = (ecx >> 27) & 1;
  const bool avx = (ecx >> 28) & 1;
  if (!osxsave || !avx) return p;
  unsigned xcr0 = 0, high = 0;
  asm volatile("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
  const bool ymm_saved = (xcr0 & 0x6) == 0x6;    // SSE and AVX state
  const bool zmm_saved = (xcr0 & 0xe6) == 0xe6;  // and opmask, ZMM_Hi256, Hi16_ZMM
  p.avx = ymm_saved;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return p;
  p.avx2 = ymm_saved && ((ebx >> 5) & 1);
  p.avx512 = p.avx2 && zmm_saved && ((ebx >> 16) & 1) && ((ebx >> 30) & 1);  // F and BW
  return p;
}
#endif
