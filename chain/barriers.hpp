#pragma once

// The optimisation barriers: empty asm statements that the compiler must assume read and
// change what passes through them, so that work it could prove needless is still built.
// What each prevents, and the check that sees it: docs/barriers.md.

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace chain {

// The compiler must compute v, though nothing reads it.
template <class V>
[[gnu::always_inline]] inline void keep(const V& v) {
  asm volatile("" : : "r"(&v) : "memory");
}

// The compiler must not assume v's value.
template <class T>
[[gnu::always_inline]] inline T unknown(T v) {
  asm volatile("" : "+r"(v));
  return v;
}

// The compiler must not assume v's lanes equal, or known. Wider than 16 bytes it goes
// through memory: outside AVX code such a vector has no register operand.
template <class V>
[[gnu::always_inline]] inline void unknown_lanes(V& v) {
#if defined(__x86_64__)
  if constexpr (sizeof v == 16) {
    asm volatile("" : "+x"(v));
    return;
  }
#endif
  asm volatile("" : : "r"(&v) : "memory");
}

// 1, which the compiler must neither make before c nor take for known.
inline std::int64_t one_after(std::int64_t c) {
  std::int64_t t = 1;
  asm volatile("" : "+r"(t) : "r"(c));
  return t;
}

// The compiler must neither assume v's lanes nor make them before n.
template <class V>
[[gnu::always_inline]] inline void ones_after(V& v, std::uint64_t n) {
#if defined(__x86_64__)
  asm volatile("" : "+x"(v) : "r"(n));
#else
  asm volatile("" : : "r"(&v), "r"(n) : "memory");
#endif
}

#if defined(__x86_64__)
// The compiler must not assume the lanes of v, a 64-byte vector kept in its register.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i unknown_zmm(
    __m512i v) {
  asm volatile("" : "+v"(v));
  return v;
}
#endif

}  // namespace chain
