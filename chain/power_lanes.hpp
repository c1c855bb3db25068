#pragma once

// Powers of two in the 64-bit lanes of AVX-512 vectors, for chainmix's last level: binpow
// run lane by lane under masks, by Montgomery multiplication with R = 2^32.

#include <algorithm>
#include <array>
#include <bit>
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

// The ones of k, bit by bit, at compile time.
constexpr int ones_of(std::uint64_t k) {
  int n = 0;
  for (; k != 0; k >>= 1) n += static_cast<int>(k & 1);
  return n;
}

// A pair of groups, 128 values, the powers of a whole one in `pair_vectors` vectors; a
// vector's lanes as masks of the pair's values k < 64 (low) and k >= 64 (high).
constexpr int pair_values = 2 * group_values;
constexpr int pair_vectors = pair_values / zmm_lanes;
struct Lanes {
  std::uint64_t low = 0, high = 0;
  constexpr bool has(int k) const {
    return ((k < group_values ? low >> k : high >> (k - group_values)) & 1) != 0;
  }
};

// The lanes of vector r of a whole pair: its values by the ones of k, most first, 8 a
// vector, so that a vector's counts lie close together.
constexpr std::array<Lanes, pair_vectors> vector_lanes = [] {
  std::array<Lanes, pair_vectors> lanes{};
  int placed = 0;
  for (int n = 7; n >= 0; --n) {
    for (int k = 0; k < pair_values; ++k) {
      if (ones_of(static_cast<std::uint64_t>(k)) != n) continue;
      Lanes& l = lanes[static_cast<std::size_t>(placed++ / zmm_lanes)];
      (k < group_values ? l.low : l.high) |= std::uint64_t{1} << (k % group_values);
    }
  }
  return lanes;
}();

// The bits that some count base + ones_of(k) of the values k of `lanes` has (or_counts)
// and the steps that the largest takes (steps).
struct Steps {
  int or_counts = 0, steps = 0;
};
constexpr Steps steps_of(int base, Lanes lanes) {
  Steps s;
  for (int k = 0; k < pair_values; ++k) {
    if (!lanes.has(k)) continue;
    const int c = base + ones_of(static_cast<std::uint64_t>(k));
    s.or_counts |= c;
    s.steps = std::max(s.steps, static_cast<int>(std::bit_width(unsigned(c))));
  }
  return s;
}

// Steps k and up of powers_of_two() for vector r of a whole pair whose first value has
// `base` ones, only those that a count of its lanes takes; bit j of odd[k][h] is bit k
// of the count of value 64 h + j, and pext gathers its lanes' bits.
template <int base, int r, int k = 0>
[[gnu::target("avx512f,avx512bw,bmi2"), gnu::always_inline]] inline void vector_steps(
    const std::uint64_t (&odd)[4][2], __m512i& square, __m512i& power) {
  constexpr Lanes lanes = vector_lanes[r];
  if constexpr (k < steps_of(base, lanes).steps) {
    if constexpr (k > 0) square = montgomery(square, square, 0xff);
    if constexpr ((steps_of(base, lanes).or_counts >> k & 1) != 0) {
      const std::uint64_t where = _pext_u64(odd[k][0], lanes.low) |
                                  _pext_u64(odd[k][1], lanes.high) << ones_of(lanes.low);
      power = montgomery(power, square, static_cast<__mmask8>(where));
    }
    vector_steps<base, r, k + 1>(odd, square, power);
  }
}

// Byte k = ones_of(k), k < 128: the ones of the low 7 bits of value i + k of a whole pair
// at i, bytes 0 .. 63 and 64 .. 127 where its two vectors of counts hold its counts.
alignas(64) constexpr std::array<std::uint8_t, pair_values> pair_ones = [] {
  std::array<std::uint8_t, pair_values> bytes{};
  for (int k = 0; k < pair_values; ++k)
    bytes[static_cast<std::size_t>(k)] =
        static_cast<std::uint8_t>(ones_of(static_cast<std::uint64_t>(k)));
  return bytes;
}();

// The larger of the bytes of u and v in each byte lane with `most`, else the smaller.
template <bool most>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i pick_bytes(
    __m512i u, __m512i v) {
  if constexpr (most) return _mm512_max_epu8(u, v);
  return _mm512_min_epu8(u, v);
}

// The largest byte of x with `most`, else the smallest: its halves folded together down
// to one byte. (Masked shuffles: the plain ones make g++ 12 warn.)
template <bool most>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline int fold_bytes(__m512i x) {
  x = pick_bytes<most>(x, _mm512_maskz_shuffle_i64x2(0xff, x, x, _MM_PERM_BADC));
  x = pick_bytes<most>(x, _mm512_maskz_shuffle_i64x2(0xff, x, x, _MM_PERM_CDAB));
  x = pick_bytes<most>(x, _mm512_bsrli_epi128(x, 8));
  x = pick_bytes<most>(x, _mm512_bsrli_epi128(x, 4));
  x = pick_bytes<most>(x, _mm512_bsrli_epi128(x, 2));
  x = pick_bytes<most>(x, _mm512_bsrli_epi128(x, 1));
  return _mm512_cvtsi512_si32(x) & 0xff;
}

// The one d with count = d + ones_of(k) in every lane k of a whole pair whose counts are
// the bytes of `counts` (pair_ones's layout), or -1 where the lanes' differences differ.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline int pair_base(
    const __m512i (&counts)[2]) {
  const __m512i low = _mm512_sub_epi8(counts[0], _mm512_load_si512(pair_ones.data()));
  const __m512i high =
      _mm512_sub_epi8(counts[1], _mm512_load_si512(pair_ones.data() + group_values));
  const int largest = fold_bytes<true>(_mm512_max_epu8(low, high));
  const int smallest = fold_bytes<false>(_mm512_min_epu8(low, high));
  return largest == smallest ? largest : -1;
}

#endif

}  // namespace chain
