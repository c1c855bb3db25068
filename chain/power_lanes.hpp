#pragma once

// Powers of two in vector lanes, for chainmix's last level: each value's own power in a
// 64-bit lane of its own, by Montgomery multiplication mod `mod` with R = 2^32, and
// square-and-multiply run lane by lane under masks. For x86-64 with AVX-512.

#include <cstdint>

#include "mod.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace chain {

// mod^-1 mod 2^32, by Newton's iteration x <- x (2 - mod x), each step of which doubles
// the low bits that are right, from the 3 of x = mod: an odd number is its own inverse
// mod 8.
constexpr std::uint32_t inverse_of_mod() {
  auto x = static_cast<std::uint32_t>(mod);
  for (int k = 0; k < 4; ++k) x *= 2 - static_cast<std::uint32_t>(mod) * x;
  return x;
}
inline constexpr std::uint32_t mod_inverse = inverse_of_mod();
static_assert(mod_inverse * static_cast<std::uint32_t>(mod) == 1);

// x in Montgomery's form, x 2^32 mod `mod`, for x in 0 .. mod - 1.
constexpr std::uint32_t montgomery_form(std::uint32_t x) {
  return static_cast<std::uint32_t>((std::uint64_t{x} << 32) % mod);
}

#if defined(__x86_64__)

// x in every 64-bit lane.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i splat(
    std::int64_t x) {
  return __m512i{x, x, x, x, x, x, x, x};
}

// The product of the low 32 bits of each 64-bit lane of x and y. (The zero-masking form
// of the intrinsic, with every lane kept, is the same instruction as the plain one, in
// which g++ 12 warns of an unset variable of its own header.)
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i mul_low(
    __m512i x, __m512i y) {
  return _mm512_maskz_mul_epu32(0xff, x, y);
}

// x y 2^-32 mod `mod` in each 64-bit lane of `where`, x's lane elsewhere, for lanes of
// x and y in 0 .. mod - 1; result in 0 .. mod - 1. With t = x y < 2^60 and
// q = -t mod^-1 mod 2^32, t + q mod is a multiple of 2^32 below 2^63, and its quotient,
// below 2^28 + mod < 2 mod, is reduced as a sum is.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i montgomery(
    __m512i x, __m512i y, __mmask8 where) {
  const __m512i t = mul_low(x, y);
  const __m512i q = mul_low(t, splat(std::uint32_t{0} - mod_inverse));
  const auto u = reinterpret_cast<__m512i>(
      reinterpret_cast<__v8du>(_mm512_add_epi64(t, mul_low(q, splat(mod)))) >> 32);
  return _mm512_mask_min_epu64(x, where, u, _mm512_sub_epi64(u, splat(mod)));
}

// (s + t) mod `mod` in each 64-bit lane of `where`, s's lane elsewhere, for lanes of s
// and t in 0 .. mod - 1; result in 0 .. mod - 1. s + t - mod, when negative, is far
// above s + t as an unsigned number.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i add_mod_lanes(
    __m512i s, __m512i t, __mmask8 where) {
  const __m512i u = _mm512_add_epi64(s, t);
  return _mm512_mask_min_epu64(s, where, u, _mm512_sub_epi64(u, splat(mod)));
}

// v, its lanes unknown to the compiler from here on: the squares of a base built from a
// constant, and products that start from 1, are then computed in every lane of every
// vector that starts from it, not found when compiling (docs/barriers.md).
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i unknown_zmm(
    __m512i v) {
  asm volatile("" : "+v"(v));
  return v;
}

// Each lane of each vector v[r]: 2^e mod `mod` in place of e, for 0 <= e < 2^bits, by
// binpow's steps, run in each lane that takes them; a lane that skips a step is kept as
// it is. b = e, halved at each square, is even past its lowest bit: the base 2 (in
// Montgomery's form) is squared while b > 1; then from the last square down, in each
// lane whose b was odd there, the power of the calls below (1 at b = 0) is multiplied
// by that square. The power is in 0 .. mod - 1: the Montgomery product of a Montgomery
// form and a plain number is their plain product. The vectors go step by step side by
// side, so that their chains of multiplications overlap.
template <int bits, int n>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void powers_of_two(
    __m512i (&v)[n]) {
  __m512i square[bits][n];
#pragma GCC unroll 8
  for (int r = 0; r < n; ++r) square[0][r] = unknown_zmm(splat(montgomery_form(2)));
#pragma GCC unroll 8
  for (int k = 1; k < bits; ++k) {
#pragma GCC unroll 8
    for (int r = 0; r < n; ++r) {
      const __mmask8 above = _mm512_cmpge_epu64_mask(v[r], splat(1 << k));
      square[k][r] = montgomery(square[k - 1][r], square[k - 1][r], above);
    }
  }
  __m512i product[n];
#pragma GCC unroll 8
  for (int r = 0; r < n; ++r) product[r] = unknown_zmm(splat(1));
#pragma GCC unroll 8
  for (int k = bits - 1; k >= 0; --k) {
#pragma GCC unroll 8
    for (int r = 0; r < n; ++r) {
      const __mmask8 odd = _mm512_test_epi64_mask(v[r], splat(1 << k));
      product[r] = montgomery(product[r], square[k][r], odd);
    }
  }
#pragma GCC unroll 8
  for (int r = 0; r < n; ++r) v[r] = product[r];
}

#endif

}  // namespace chain
