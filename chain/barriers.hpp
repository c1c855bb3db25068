#pragma once

// The optimisation barriers: empty asm statements that the compiler must assume read and
// change what passes through them, so that work it could prove needless is built all the
// same. What each one prevents, and the check that sees it, is in docs/barriers.md.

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

// The compiler must not assume v's value; it stays in its register.
template <class T>
[[gnu::always_inline]] inline T unknown(T v) {
  asm volatile("" : "+r"(v));
  return v;
}

// The compiler must not assume the lanes of v equal, or known; a 16-byte vector stays in
// its register, a wider one goes through memory (no register operand outside AVX code).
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

// 1, which the compiler must not make before c is made, nor take for known.
inline std::int64_t one_after(std::int64_t c) {
  std::int64_t t = 1;
  asm volatile("" : "+r"(t) : "r"(c));
  return t;
}

// The compiler must not assume v's lanes, nor make them before n is made.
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
