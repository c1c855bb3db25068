#pragma once

// Powers of two in the 64-bit lanes of AVX-512 vectors, for chainmix's last level: binpow
// run lane by lane under masks, by Montgomery multiplication with R = 2^32.

#include <cstdint>
#include <utility>

#include "barriers.hpp"
#include "mod.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace chain {

#if defined(__x86_64__)

// x in every 64-bit lane.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i splat(
    std::int64_t x) {
  return __m512i{x, x, x, x, x, x, x, x};
}

// The product of the low 32 bits of each 64-bit lane of x and y. (The zero-masking form,
// every lane kept, is the plain instruction, whose intrinsic g++ 12 warns of.)
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i mul_low(
    __m512i x, __m512i y) {
  return _mm512_maskz_mul_epu32(0xff, x, y);
}

// u mod `mod` in each 64-bit lane, for lanes below 2 mod: in the low 32 bits the smaller
// of u and u - mod, which wraps above u if u < mod (2 mod < 2^31), in the high 32 bits 0.
// (The 32-bit minimum runs beside the multiplications, the 64-bit one on their units; it
// is masked, as the plain form makes g++ 12 warn.)
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i reduce_lanes(
    __m512i u) {
  return _mm512_maskz_min_epu32(0xffff, u, _mm512_sub_epi64(u, splat(mod)));
}

// x y 2^-32 mod `mod` in each 64-bit lane of `where`, x's lane elsewhere, for lanes in
// 0 .. mod - 1. With t = x y and q = -t mod^-1 mod 2^32, (t + q mod) / 2^32 is below
// 2 mod, and is reduced as a sum is; the shift keeps x in the other lanes.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i montgomery(
    __m512i x, __m512i y, __mmask8 where) {
  const __m512i t = mul_low(x, y);
  const __m512i q = mul_low(t, splat(std::uint32_t{0} - mod_inverse));
  return reduce_lanes(
      _mm512_mask_srli_epi64(x, where, _mm512_add_epi64(t, mul_low(q, splat(mod))), 32));
}

// (s + t) mod `mod` in each 64-bit lane of `where`, s's lane elsewhere, for lanes in
// 0 .. mod - 1.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i add_mod_lanes(
    __m512i s, __m512i t, __mmask8 where) {
  return reduce_lanes(_mm512_mask_add_epi64(s, where, s, t));
}

// Lane j of the bits 8r .. 8r + 7 of m, as a mask of the lanes of vector r.
template <int r>
constexpr __mmask8 lanes_of(std::uint64_t m) {
  return static_cast<__mmask8>(m >> (8 * r));
}

// The mask m in a general register, where its pieces for each vector are cut by shifts
// (docs/barriers.md).
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline std::uint64_t mask_bits(
    __mmask64 m) {
  return unknown(_cvtmask64_u64(m));
}

// Step k of powers_of_two() for every vector r: for k >= 1 the squares, in every lane,
// then the products in the lanes whose bit k is set.
template <int... r>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void power_step(
    int k, __m512i exponents, __m512i (&square)[sizeof...(r)],
    __m512i (&power)[sizeof...(r)], std::integer_sequence<int, r...>) {
  if (k > 0) ((square[r] = montgomery(square[r], square[r], 0xff)), ...);
  const __m512i bit = _mm512_set1_epi8(static_cast<char>(1 << k));
  const std::uint64_t odd = mask_bits(_mm512_test_epi8_mask(exponents, bit));
  ((power[r] = montgomery(power[r], square[r], lanes_of<r>(odd))), ...);
}

// The start of binpow's steps in every lane: square = 2 in Montgomery's form, power a
// plain 1, neither known to the compiler, so that each lane computes its own power.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void start_powers(
    __m512i& square, __m512i& power) {
  square = unknown_zmm(splat(montgomery_form(2)));
  power = unknown_zmm(splat(1));
}

// Lane j of power[r] = 2^e mod `mod`, for the exponent e < 2^bits in byte 8r + j of
// `exponents`, n <= 8: binpow's multiplications lane by lane, from the lowest bit up, on
// 2 in Montgomery's form and a power from a plain 1, so that it comes out plain; the
// squares up to 2^(2^(bits - 1)) in every lane, which masks would cost more than.
template <int bits, int n>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void powers_of_two(
    __m512i exponents, __m512i (&power)[n]) {
  static_assert(n <= 8);
  __m512i square[n];
#pragma GCC unroll 8
  for (int r = 0; r < n; ++r) start_powers(square[r], power[r]);
#pragma GCC unroll 8
  for (int k = 0; k < bits; ++k)
    power_step(k, exponents, square, power, std::make_integer_sequence<int, n>{});
}

// A group: 64 values, counted in the byte lanes of one vector, their powers in
// `group_vectors` vectors of `zmm_lanes` 64-bit lanes.
constexpr int group_values = 64;
constexpr int zmm_lanes = 8;
constexpr int group_vectors = group_values / zmm_lanes;

#endif

}  // namespace chain
