#pragma once

// Vectors go by value between the inline functions of this header alone, so the ABI of
// vector arguments and results, which g++ warns differs on targets whose baseline has
// no vector registers (i686), never comes into play. g++ gives the warning where it
// emits the functions, at the end of the unit that includes this header, so it is off
// for the rest of that unit.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// chainfull's last level with its sum held in vector lanes: the values are counted a
// vector of them at a time, one value a byte lane, and the term of each value of a block
// is added to a 32-bit lane of its own among four vectors of partial sums, reduced at
// once; the lanes' sums are added together at the end, each addition reduced. The
// machine code check holds both compilers to that, block by block (docs/barriers.md).

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "mod.hpp"
#include "trace.hpp"
#include "walk.hpp"

namespace chain {

// v, kept as it is: the compiler must compute it, though nothing reads it, as at
// chainfull's last level, where no term depends on a count (docs/barriers.md).
template <class V>
[[gnu::always_inline]] inline void keep(const V& v) {
  asm volatile("" : : "r"(&v) : "memory");
}

// The number of 8-bit pieces that hold the bits 0 .. a - 1 of a value, at least one: 1
// for a <= 8, up to 8 for a <= 62.
constexpr int pieces_of(std::int64_t a) {
  return a <= 8 ? 1 : static_cast<int>((a + 7) / 8);
}

// The bytes of a vector of `bytes` bytes, and the same vector seen as 16-bit lanes.
template <int bytes>
using Bytes = typename Vector<std::uint8_t, bytes>::type;
template <int bytes>
using Words = typename Vector<std::uint16_t, bytes>::type;

// 0, 1, 2, ...: the number of every byte lane of the widest vector, loaded at once
// whatever the optimisation level.
inline constexpr std::array<std::uint8_t, 64> lane_numbers = [] {
  std::array<std::uint8_t, 64> n{};
  for (int k = 0; k < 64; ++k)
    n[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
  return n;
}();

// n[k] = the number of set bits among bits 0 .. a - 1 of i + k, for the `bytes` values
// from i on, for 0 <= a <= 62 with pieces_of(a) = pieces and i in 0 .. 2^62 a multiple
// of `bytes`.
// Piece p of a value, its bits 8p .. 8p + 7, lies in the value's byte lane; each bit j of
// a piece with 8p + j < a is shifted to bit 0 (as 16-bit lanes: what moves in from the
// next byte lands above bit 0), masked alone and added to the lane's counter. A piece
// above the lowest is the same in all the lanes; g++ 12 and clang 14 count it lane by
// lane all the same, which the machine code check holds them to (docs/barriers.md).
template <int bytes, int pieces>
[[gnu::always_inline]] inline void count_bytes(std::int64_t i, std::int64_t a,
                                               Bytes<bytes>& n) {
  using B = Bytes<bytes>;
  using W = Words<bytes>;
  B lanes;
  std::memcpy(&lanes, lane_numbers.data(), sizeof lanes);
  n = B{};
  constexpr int bits_held = 8 * pieces;
#pragma GCC unroll 8
  for (int first_bit = 0; first_bit < bits_held; first_bit += 8) {
    const auto bits =
        static_cast<std::uint8_t>(static_cast<std::uint64_t>(i) >> first_bit);
    B v = B{} + bits;
    if (first_bit == 0) v += lanes;
    const auto w = reinterpret_cast<W>(v);
    const auto count_bit = [&](int j) { n += reinterpret_cast<B>((w >> j) & 0x0101); };
    // The bits of a piece below bit a: all 8 but in the last piece, whose count of them
    // is chosen once, not tested bit by bit; every shift is by a constant.
    const std::int64_t held = first_bit < bits_held - 8 ? 8 : a - first_bit;
    switch (held) {
      case 8:
        count_bit(7);
        [[fallthrough]];
      case 7:
        count_bit(6);
        [[fallthrough]];
      case 6:
        count_bit(5);
        [[fallthrough]];
      case 5:
        count_bit(4);
        [[fallthrough]];
      case 4:
        count_bit(3);
        [[fallthrough]];
      case 3:
        count_bit(2);
        [[fallthrough]];
      case 2:
        count_bit(1);
        [[fallthrough]];
      case 1:
        count_bit(0);
        break;
      default:
        break;
    }
  }
}

// Sums of 32-bit lanes, in 0 .. mod - 1 each.
template <int bytes>
using Sums = typename Vector<std::uint32_t, bytes>::type;

// s = (s + t) mod `mod` in every lane, for s and t in 0 .. mod - 1: the sum u is below
// 2 * mod < 2^31. In 16-byte vectors, as SSE2 has no unsigned minimum, mod is taken off
// the lanes where u, as a signed number, is above mod - 1; in wider ones u - mod wraps
// above u unless u >= mod, so the smaller of the two is the remainder.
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

// The sums of v's lanes in 4 lanes, each lane k the modular sum of the lanes of v
// whose number is k modulo 4, for lanes in 0 .. mod - 1: v is halved, and its halves
// added with add_lanes(), until 16 bytes are left.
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

// The counts of the block of `bytes` values at i, by count_bytes(), kept, and in a trace
// build written for those of them with from <= k < to.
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

// The sum of f(c, 0) = 1 over from <= i < to at chainfull's last level, level 1, the
// count c of every value computed all the same: for 0 <= a <= 62 with
// pieces_of(a) = pieces and 0 <= from <= to <= 2^a; result in 0 .. mod - 1. The terms of
// the whole blocks in between go to the partial sums of the lanes, one lane a value of
// the block; those of the partial blocks at either end to one sum of their own.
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
  // The terms of a block, one vector of ones for each vector of sums, unknown to the
  // compiler: equal, they would let it keep one sum for all four (docs/barriers.md).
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

// v, its lanes unknown to the compiler from here on, and the counts n read: the terms
// of a small level in lanes, which depend on no count, are then made only once the
// counts are, and cannot be folded into a sum known when compiling (docs/barriers.md).
template <class V>
[[gnu::always_inline]] inline void ones_after(V& v, std::uint64_t n) {
#if defined(__x86_64__)
  asm volatile("" : "+x"(v) : "r"(n));
#else
  asm volatile("" : : "r"(&v), "r"(n) : "memory");
#endif
}

// The sum of f(c, 0) = 1 over the whole level 1 at a = A, for 2 <= A <= 4: the counts of
// its 2^A values side by side by count_fields(), then a term of 1 a value in the 32-bit
// lanes of 2^A / 4 vectors, through a barrier that reads the counts; the vectors added
// in pairs and the 4 lanes of the last folded, each addition reduced. In 0 .. mod - 1.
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

// count(std::integral_constant<int, p>{}) for p = pieces_of(a), for 0 <= a <= 62: code
// of its own for each number of pieces.
template <class Count, int p = 1>
[[gnu::always_inline]] inline auto with_pieces(std::int64_t a, Count count) {
  if constexpr (p == 8) {
    return count(std::integral_constant<int, 8>{});
  } else {
    if (pieces_of(a) == p) return count(std::integral_constant<int, p>{});
    return with_pieces<Count, p + 1>(a, count);
  }
}

// ones_pieces() for any 0 <= a <= 62.
// A level of 32 values or fewer fills no 64-byte vector, and is counted in 32-byte ones.
template <int bytes>
[[gnu::always_inline]] inline std::int64_t ones_in_lanes(std::int64_t a,
                                                         std::int64_t from,
                                                         std::int64_t to) {
  if constexpr (bytes == 64) {
    if (a <= 5) return ones_in_lanes<32>(a, from, to);
  }
  return with_pieces(
      a, [&](auto pieces) __attribute__((always_inline)) {
        return ones_pieces<bytes, decltype(pieces)::value>(a, from, to);
      });
}

}  // namespace chain
