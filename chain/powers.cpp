#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "barriers.hpp"
#include "bits.hpp"
#include "levels.hpp"
#include "pairs.hpp"
#include "power_lanes.hpp"
#include "sweeps.hpp"

namespace chain {
namespace {

#if defined(__x86_64__)

// powers_of_two<bits>(exponents, out), without the top steps that no lane takes.
template <int bits>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void powers_up_to(
    __m512i exponents, __m512i (&out)[group_vectors]) {
  if constexpr (bits > 1) {
    // cppcheck-suppress shiftNegative ; bits > 1 here, which cppcheck does not follow
    if (_mm512_cmpge_epu8_mask(exponents, _mm512_set1_epi8(1 << (bits - 1))) == 0)
      return powers_up_to<bits - 1>(exponents, out);
  }
  powers_of_two<bits>(exponents, out);
}

// Adds 2^c of each count c < 2^bits in byte k of `counts` whose bit k of `live` is set
// to lane k % zmm_lanes of sums[k / zmm_lanes].
template <int bits>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void powers_of_counts(
    const Bytes<group_values>& counts, std::uint64_t live,
    __m512i (&sums)[group_vectors]) {
  // The counts out of the range made 0. (A masked move: the plain one makes g++ 12 warn.)
  const __m512i exponents =
      _mm512_maskz_mov_epi8(live, reinterpret_cast<const __m512i&>(counts));
  __m512i powers_of[group_vectors];
  powers_up_to<bits>(exponents, powers_of);
#pragma GCC unroll 8
  for (int r = 0; r < group_vectors; ++r)
    sums[r] =
        add_mod_lanes(sums[r], powers_of[r], static_cast<__mmask8>(live >> (8 * r)));
}

// Adds 2^c of each value i + k of the group at i with from <= i + k < to to lane
// k % zmm_lanes of sums[k / zmm_lanes], for chunks_of<8>(a) = pieces, every c < 2^bits.
template <int pieces, int bits>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void powers_group(
    std::int64_t i, std::int64_t a, std::int64_t from, std::int64_t to,
    __m512i (&sums)[group_vectors]) {
  const int first = from > i ? static_cast<int>(from - i) : 0;
  const int end = to - i < group_values ? static_cast<int>(to - i) : group_values;
  Bytes<group_values> c;
  count_bytes<group_values, pieces>(i, a, c);
  if constexpr (tracing) {
    for (int k = first; k < end; ++k) trace(2, i + k, c[k]);
  }
  const std::uint64_t live = ((std::uint64_t{2} << (end - 1)) - 1) >> first << first;
  powers_of_counts<bits>(c, live, sums);
}

// The sum of the lanes of the vectors v, each in 0 .. mod - 1, each addition reduced: in
// pairs, then the halves, quarters and eighths of the one left, a short chain of waits.
// (Masked shuffles: the plain ones make g++ 12 warn.)
template <int n>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline std::int64_t sum_of_lanes(
    __m512i (&v)[n]) {
#pragma GCC unroll 8
  for (int step = 1; step < n; step *= 2) {
#pragma GCC unroll 8
    for (int r = 0; r + step < n; r += 2 * step)
      v[r] = add_mod_lanes(v[r], v[r + step], 0xff);
  }
  __m512i total = v[0];
  total = add_mod_lanes(
      total, _mm512_maskz_shuffle_i64x2(0xff, total, total, _MM_PERM_BADC), 0x0f);
  total = add_mod_lanes(
      total, _mm512_maskz_shuffle_i64x2(0xff, total, total, _MM_PERM_CDAB), 0x03);
  total = add_mod_lanes(total, _mm512_maskz_shuffle_epi32(0xffff, total, _MM_PERM_BADC),
                        0x01);
  std::int64_t lane[zmm_lanes];
  std::memcpy(lane, &total, sizeof lane);
  return lane[0];
}

// powers_of_counts() of both groups of a whole pair, every value taken; out of line, as
// in line its work would hide from the machine code check what the pairs' path lacks.
template <int bits>
[[gnu::target("avx512f,avx512bw"), gnu::noinline]] void pair_as_groups(
    const Bytes<group_values> (&c)[2], __m512i (&sums)[group_vectors]) {
  powers_of_counts<bits>(c[0], ~std::uint64_t{0}, sums);
  powers_of_counts<bits>(c[1], ~std::uint64_t{0}, sums);
}

// powers_avx512() for from < to, chunks_of<8>(a) = pieces and a < 2^bits: for bits <= 4
// a whole pair by pair_of_base() when its counts show the base whole_pair() needs, the
// other pairs as two groups; the groups out of pairs, and all for bits >= 5, as groups.
template <int pieces, int bits>
[[gnu::target("avx512f,avx512bw,bmi2")]] std::int64_t powers_in_lanes(std::int64_t a,
                                                                      std::int64_t from,
                                                                      std::int64_t to) {
  __m512i sums[group_vectors];
  for (__m512i& s : sums) s = _mm512_setzero_si512();
  std::int64_t i = from - from % group_values;
  if constexpr (bits <= 4) {
    for (; i < to && (i % pair_values != 0 || i < from); i += group_values)
      powers_group<pieces, bits>(i, a, from, to, sums);
    // The largest base whole_pair() is built for: a - 7, for the largest a at most 8
    // pieces and below 2^bits.
    constexpr int most = std::min(8 * pieces, (1 << bits) - 1) - 7;
    for (; to - i >= pair_values; i += pair_values) {
      Bytes<group_values> c[2];
      count_bytes<group_values, pieces>(i, a, c[0]);
      count_bytes<group_values, pieces>(i + group_values, a, c[1]);
      if constexpr (tracing) {
        for (int k = 0; k < pair_values; ++k)
          trace(2, i + k, c[k / group_values][k % group_values]);
      }
      const auto& counts = reinterpret_cast<const __m512i(&)[2]>(c);
      // Every lane's steps in whole_pair<base>() cover its own count only if each count
      // is base + ones_of(k), which pair_base() checks lane by lane.
      const int base = pair_base(counts);
      if (base >= 0 && base <= most) {
        pair_of_base<0, most>(base, counts, sums);
      } else {
        pair_as_groups<bits>(c, sums);
      }
    }
  }
  for (; i < to; i += group_values) powers_group<pieces, bits>(i, a, from, to, sums);
  return sum_of_lanes(sums);
}

// powers_avx512() of the whole level at a = A, 3 <= A <= 5: its values in the 64-bit
// lanes of 2^A / zmm_lanes vectors, each bit tested alone, summed as a group is.
template <int A>
[[gnu::target("avx512f,avx512bw")]] std::int64_t small_level_in_lanes() {
  constexpr int n = (1 << A) / zmm_lanes;
  constexpr int bits = std::bit_width(unsigned{A});
  __m512i v[n];
#pragma GCC unroll 4
  for (std::ptrdiff_t r = 0; r < n; ++r) {
    const __m512i values = unknown_zmm(__m512i{0, 1, 2, 3, 4, 5, 6, 7} + r * zmm_lanes);
    auto c = __v8du{};
#pragma GCC unroll 5
    for (int j = 0; j < A; ++j) c += reinterpret_cast<__v8du>(values) >> j & 1;
    v[r] = reinterpret_cast<__m512i>(c);
  }
  if constexpr (tracing) {
    std::uint64_t c[n * zmm_lanes];
    std::memcpy(c, v, sizeof c);
    for (int k = 0; k < n * zmm_lanes; ++k) trace(2, k, static_cast<std::int64_t>(c[k]));
  }
  // The counts as the bytes of one vector, vector r's in bytes 8r .. 8r + 7.
  __m128i bytes[4]{};
#pragma GCC unroll 4
  for (int r = 0; r < n; ++r) bytes[r] = _mm512_maskz_cvtepi64_epi8(0xff, v[r]);
  const __m512i exponents =
      _mm512_maskz_inserti64x4(0xff, _mm512_setzero_si512(),
                               _mm256_set_m128i(_mm_unpacklo_epi64(bytes[2], bytes[3]),
                                                _mm_unpacklo_epi64(bytes[0], bytes[1])),
                               0);
  powers_of_two<bits>(exponents, v);
  return sum_of_lanes(v);
}

// in_lanes[a] = powers_in_lanes<chunks_of<8>(a), bit_width(a)>, counts being at most a,
// and at least 3 bits, the fewest of an a that comes here (a >= 6).
template <std::size_t... a>
constexpr std::array<Sweep, sizeof...(a)> lanes_by_a(std::index_sequence<a...>) {
  return {powers_in_lanes<chunks_of<8>(a),
                          std::max(3, static_cast<int>(std::bit_width(a)))>...};
}
constexpr auto in_lanes = lanes_by_a(std::make_index_sequence<63>{});

#endif

}  // namespace

std::int64_t powers_base(std::int64_t a, std::int64_t from, std::int64_t to) {
  return sweep<16>(2, a, from, to, two_to<>, add_mod);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::int64_t powers_avx2(std::int64_t a, std::int64_t from,
                                                 std::int64_t to) {
  return sweep<32>(2, a, from, to, two_to<>, add_mod);
}

// Ranges shorter than this go to powers_avx2(): a group costs as much however few of
// its values are in the range.
constexpr std::int64_t small_range = 32;

std::int64_t powers_avx512(std::int64_t a, std::int64_t from, std::int64_t to) {
  // The whole levels of a = 3 to 5 fill no group, and are summed in vectors of their own.
  if (from == 0 && to == values_below(a) && a >= 3 && a <= 5) {
    if (a == 3) return small_level_in_lanes<3>();
    return a == 4 ? small_level_in_lanes<4>() : small_level_in_lanes<5>();
  }
  if (to - from < small_range) return powers_avx2(a, from, to);
  return in_lanes[static_cast<std::size_t>(a)](a, from, to);
}

// The AVX-512 sweep sums the whole levels of a = 3 to 5 in lanes too; it gathers mask
// bits by BMI2's pext, and where the processor lacks BMI2 the AVX2 sweep takes its row.
namespace {
Kernels avx512_row() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("bmi2")) return {powers_avx512, 3};
  return {powers_avx2, 5};
}
}  // namespace
const KernelTable powers_table = {{{powers_base, 5}, {powers_avx2, 5}, avx512_row()}};
#else
const KernelTable powers_table = {{{powers_base, 5}, {powers_base, 5}, {powers_base, 5}}};
#endif
const Sweep powers = chosen(powers_table).sweep;
const std::int64_t powers_whole_from = chosen(powers_table).whole_from;

}  // namespace chain
