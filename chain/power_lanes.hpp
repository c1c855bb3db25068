#pragma once

// Powers of two in vector lanes, for chainmix's last level: each value's own power in a
// 64-bit lane of its own, by Montgomery multiplication mod `mod` with R = 2^32, and
// square-and-multiply run lane by lane under masks. For x86-64 with AVX-512.

#include <cstdint>
#include <utility>

#include "mod.hpp"
#include "walk.hpp"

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

// Lane j of the bits 8r .. 8r + 7 of m, as a mask of the lanes of vector r.
template <int r>
constexpr __mmask8 lanes_of(std::uint64_t m) {
  return static_cast<__mmask8>(m >> (8 * r));
}

// The mask m in a general register: its pieces for each vector are then cut there by
// shifts, not taken through memory and vector registers as clang 14 otherwise does.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline std::uint64_t mask_bits(
    __mmask64 m) {
  return unknown(_cvtmask64_u64(m));
}

// Step k of powers_of_two() for every vector r, r a constant for lanes_of(): for k >= 1
// the squares in the lanes whose exponent is at least 2^k, then the products in those
// whose bit k is set.
template <int... r>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void power_step(
    int k, __m512i exponents, __m512i (&square)[sizeof...(r)],
    __m512i (&power)[sizeof...(r)], std::integer_sequence<int, r...>) {
  const __m512i bit = _mm512_set1_epi8(static_cast<char>(1 << k));
  if (k > 0) {
    const std::uint64_t above = mask_bits(_mm512_cmpge_epu8_mask(exponents, bit));
    ((square[r] = montgomery(square[r], square[r], lanes_of<r>(above))), ...);
  }
  const std::uint64_t odd = mask_bits(_mm512_test_epi8_mask(exponents, bit));
  ((power[r] = montgomery(power[r], square[r], lanes_of<r>(odd))), ...);
}

// Each lane j of each vector power[r]: 2^e mod `mod`, for the exponent e in byte 8r + j
// of `exponents`, for 0 <= e < 2^bits and n <= 8. binpow's multiplications, run in each
// lane that takes them: the base 2 (in Montgomery's form) is squared at each bit k >= 1
// in the lanes where e >= 2^k, and the power (1 at first) multiplied by that square in
// the lanes whose bit k is set; a lane that skips a step is kept as it is. The products
// are taken from the lowest bit up, so that each waits for one square rather than for
// them all. The power is in 0 .. mod - 1: the Montgomery product of a Montgomery form
// and a plain number is their plain product. The vectors go step by step side by side,
// so that their chains overlap.
template <int bits, int n>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void powers_of_two(
    __m512i exponents, __m512i (&power)[n]) {
  static_assert(n <= 8);
  __m512i square[n];
#pragma GCC unroll 8
  for (int r = 0; r < n; ++r) {
    square[r] = unknown_zmm(splat(montgomery_form(2)));
    power[r] = unknown_zmm(splat(1));
  }
#pragma GCC unroll 8
  for (int k = 0; k < bits; ++k)
    power_step(k, exponents, square, power, std::make_integer_sequence<int, n>{});
}

#endif

}  // namespace chain
