#pragma once

// Vectors go by value only between the inline functions of this header, so the ABI of
// vector arguments, which g++ warns differs where the baseline has no vector registers
// (i686), never comes into play; g++ warns at the end of the unit, hence for all of it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// chainfull's last level with its sum in vector lanes: the values counted a vector at a
// time, one a byte lane, and the term of each value of a block added to a 32-bit lane of
// its own among four vectors of partial sums, each addition reduced.

#include <cstdint>
#include <cstring>

#include "barriers.hpp"
#include "bits.hpp"
#include "mod.hpp"
#include "trace.hpp"

namespace chain {

// Sums of 32-bit lanes, in 0 .. mod - 1 each.
template <int bytes>
using Sums = typename Vector<std::uint32_t, bytes>::type;

// s = (s + t) mod `mod` in every lane, for lanes in 0 .. mod - 1. SSE2 has no unsigned
// minimum: mod is taken off where the sum, signed, is above mod - 1; in wider vectors
// the smaller of u and u - mod is the remainder, since u - mod wraps above u if u < mod.
template <class V>
[[gnu::always_inline]] inline void add_lanes(V& s, const V& t) {
  const V u = s + t;
  if constexpr (sizeof u == 16) {
    using Signed = typename Vector<std::int32_t, 16>::type;
    const auto above =
        reinterpret_cast<const Signed&>(u) > static_cast<std::int32_t>(mod - 1);
    s = u - (reinterpret_cast<const V&>(above) & static_cast<std::uint32_t>(mod));
  } else {
    const V d = u - static_cast<std::uint32_t>(mod);
    // cppcheck-suppress knownConditionTrueFalse ; d wraps above u in a lane below mod
    s = u < d ? u : d;
  }
}

// v's lanes summed in 4 lanes, lane k the modular sum of v's lanes k modulo 4: v halved,
// and its halves added by add_lanes(), down to 16 bytes.
template <class V>
[[gnu::always_inline]] inline auto fold_lanes(const V& v) {
  if constexpr (sizeof v == 16) {
    return v;
  } else {
    using Half = typename Vector<std::uint32_t, sizeof v / 2>::type;
    Half low;
    Half high;
    std::memcpy(&low, &v, sizeof low);
    std::memcpy(&high, reinterpret_cast<const char*>(&v) + sizeof low, sizeof high);
    add_lanes(low, high);
    return fold_lanes(low);
  }
}

// The counts of the `bytes` values at i by count_bytes(), kept, and written in a trace
// build for those with from <= k < to.
template <int bytes, int pieces>
[[gnu::always_inline]] inline void count_ones_block(std::int64_t i, std::int64_t a,
                                                    int from, int to) {
  Bytes<bytes> counts;
  count_bytes<bytes, pieces>(i, a, counts);
  keep(counts);
  if constexpr (tracing) {
    for (int k = from; k < to; ++k) trace(1, i + k, counts[k]);
  }
}

// The sum of f(c, 0) = 1 over from <= i < to at chainfull's last level, every count c
// made all the same, for 0 <= a <= 62 with chunks_of<8>(a) = pieces and 0 <= from <= to
// <= 2^a; in 0 .. mod - 1. Whole blocks go to the lanes, the partial ends to a sum apart.
template <int bytes, int pieces>
[[gnu::always_inline]] inline std::int64_t ones_pieces(std::int64_t a, std::int64_t from,
                                                       std::int64_t to) {
  std::int64_t s = 0;
  std::int64_t i = from - from % bytes;
  if (i != from) {
    const std::int64_t end = to - i < bytes ? to - i : bytes;
    count_ones_block<bytes, pieces>(i, a, static_cast<int>(from - i),
                                    static_cast<int>(end));
    for (std::int64_t k = from - i; k < end; ++k) s = add_mod(s, 1);
    i += bytes;
  }
  // A vector of ones for each vector of sums, unknown: equal, they would make one sum.
  Sums<bytes> terms[4];
  Sums<bytes> sums[4]{};
#pragma GCC unroll 4
  for (Sums<bytes>& one : terms) {
    one = Sums<bytes>{} + 1;
    unknown_lanes(one);
  }
  for (; to - i >= bytes; i += bytes) {
    count_ones_block<bytes, pieces>(i, a, 0, bytes);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) add_lanes(sums[k], terms[k]);
  }
  if (i < to) {
    count_ones_block<bytes, pieces>(i, a, 0, static_cast<int>(to - i));
    for (std::int64_t k = i; k < to; ++k) s = add_mod(s, 1);
  }
  add_lanes(sums[0], sums[1]);
  add_lanes(sums[2], sums[3]);
  add_lanes(sums[0], sums[2]);
  const auto four = fold_lanes(sums[0]);
  // Unrolled at -O2 too, where g++ keeps the loop of 4 turns at the end of every sweep.
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) s = add_mod(s, four[k]);
  return s;
}

// The sum of f(c, 0) = 1 over the whole level 1 at a = A, for 2 <= A <= 4; in
// 0 .. mod - 1: the counts by count_fields(), then a 1 a value in the 32-bit lanes of
// 2^A / 4 vectors made after them, the vectors added in pairs and the last one folded.
template <int A>
[[gnu::always_inline]] inline std::int64_t ones_small_level() {
  static_assert(A >= 2 && A <= 4);
  constexpr int vectors = (1 << A) / 4;  // of 4 lanes
  const std::uint64_t n = count_fields<A>();
  if constexpr (tracing) {
    for (std::int64_t k = 0; k < values_below(A); ++k) trace(1, k, field(n, k));
  }
  const auto term = [n] {
    auto one = Sums<16>{} + 1;
    ones_after(one, n);
    return one;
  };
  Sums<16> s = term();
  if constexpr (vectors >= 2) add_lanes(s, term());
  if constexpr (vectors == 4) {
    Sums<16> t = term();
    add_lanes(t, term());
    add_lanes(s, t);
  }
  add_lanes(s, __builtin_shufflevector(s, s, 2, 3, 0, 1));
  add_lanes(s, __builtin_shufflevector(s, s, 1, 0, 3, 2));
  return s[0];
}

// ones_pieces() for any 0 <= a <= 62; a level of 32 values or fewer fills no 64-byte
// vector, and is counted in 32-byte ones.
template <int bytes>
[[gnu::always_inline]] inline std::int64_t ones_in_lanes(std::int64_t a,
                                                         std::int64_t from,
                                                         std::int64_t to) {
  if constexpr (bytes == 64) {
    if (a <= 5) return ones_in_lanes<32>(a, from, to);
  }
  return with_chunks<8>(
      a, [&](auto pieces) __attribute__((always_inline)) {
        return ones_pieces<bytes, decltype(pieces)::value>(a, from, to);
      });
}

}  // namespace chain
