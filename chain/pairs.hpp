#pragma once

// A whole pair of groups, 128 values i .. i + 127 for i a multiple of 128: its values
// in 16 vectors by the ones of their low 7 bits, each vector taking the steps of binpow
// that its lanes' counts take, where every count shows the base that the steps assume.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "power_lanes.hpp"

namespace chain {

#if defined(__x86_64__)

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

// Adds 2^c of each value of the whole pair whose counts are the bytes of `exponents`,
// byte k base + ones_of(k), to a lane of sums, vector r's lanes those of vector_lanes[r].
template <int base, int... r>
[[gnu::target("avx512f,avx512bw,bmi2"), gnu::always_inline]] inline void whole_pair(
    const __m512i (&exponents)[2], __m512i (&sums)[group_vectors],
    std::integer_sequence<int, r...>) {
  constexpr int steps = std::bit_width(static_cast<unsigned>(base + 7));
  std::uint64_t odd[4][2]{};
#pragma GCC unroll 4
  for (int k = 0; k < steps; ++k) {
    const __m512i bit = _mm512_set1_epi8(static_cast<char>(1 << k));
    odd[k][0] = mask_bits(_mm512_test_epi8_mask(exponents[0], bit));
    odd[k][1] = mask_bits(_mm512_test_epi8_mask(exponents[1], bit));
  }
  __m512i square[pair_vectors];
  __m512i lane_powers[pair_vectors];
  ((start_powers(square[r], lane_powers[r]),
    vector_steps<base, r>(odd, square[r], lane_powers[r])),
   ...);
  ((sums[r % group_vectors] =
        add_mod_lanes(sums[r % group_vectors], lane_powers[r], 0xff)),
   ...);
}

// whole_pair<base>() for low <= base <= high.
template <int low, int high>
[[gnu::target("avx512f,avx512bw,bmi2"), gnu::always_inline]] inline void pair_of_base(
    int base, const __m512i (&exponents)[2], __m512i (&sums)[group_vectors]) {
  if constexpr (low == high) {
    whole_pair<low>(exponents, sums, std::make_integer_sequence<int, pair_vectors>{});
  } else if (base <= (low + high) / 2) {
    pair_of_base<low, (low + high) / 2>(base, exponents, sums);
  } else {
    pair_of_base<(low + high) / 2 + 1, high>(base, exponents, sums);
  }
}

#endif

}  // namespace chain
