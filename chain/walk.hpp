#pragma once

#include <cstdint>
#include <cstring>

#include "mod.hpp"
#include "progress.hpp"
#include "trace.hpp"

namespace chain {

// (x + y) mod `mod`, for x and y in 0 .. mod - 1; result in 0 .. mod - 1. The sum is
// below 2 * mod < 2^31, so one conditional subtraction reduces it exactly.
constexpr std::int64_t add_mod(std::int64_t x, std::int64_t y) {
  const std::int64_t s = x + y;
  return s >= mod ? s - mod : s;
}

// s - mod, out of line and marked cold so that add_mod_rarely() keeps its branch.
[[gnu::noinline, gnu::cold]] inline std::int64_t minus_mod(std::int64_t s) {
  return s - mod;
}

// add_mod() for a y that is nearly always far below mod - x, as when every term is 1. The
// reduction is a branch, taken about once in every mod additions and so predicted right,
// rather than a conditional move: the sum is the walk's one serial chain, and a branch
// keeps the comparison off it.
inline std::int64_t add_mod_rarely(std::int64_t x, std::int64_t y) {
  const std::int64_t s = x + y;
  return s >= mod ? minus_mod(s) : s;
}

// 2^a, the number of values below 2^a, for 0 <= a <= 62; a positive int64.
constexpr std::int64_t values_below(std::int64_t a) {
  return std::int64_t{1} << a;
}

// The number of set bits of i, for 0 <= a <= 62 and 0 <= i < 2^a, found by testing
// bits 0 .. a - 1 one at a time; result in 0 .. a. Shifts are by less than 62 bits.
constexpr std::int64_t count_bits(std::int64_t i, std::int64_t a) {
  std::int64_t c = 0;
  for (std::int64_t j = 0; j < a; ++j) c += (i >> j) & 1;
  return c;
}

// How many consecutive values are counted side by side.
inline constexpr int block_values = 16;

// c[k] = the number of set bits of i + k, for k < block_values, for 0 <= a <= 62 and a no
// more than the width of the unsigned type T; each c[k] in 0 .. a. The block's values are
// held side by side in T lanes, i + k modulo T's range, and each is shifted right by one
// bit a times, its lowest bit masked and added each time: so bits 0 .. a - 1 are tested
// one at a time, and no shift is over-wide. (clang, unrolling four tests, shifts copies
// of a lane by 1, 2 and 3 bits and the lane itself by 4; each bit is still masked and
// added alone.) A lane whose value is 2^a or more, as in a block that runs past the end
// of a level, has only its bits 0 .. a - 1 counted.
template <class T, int bytes>
[[gnu::always_inline]] inline void count_block(std::int64_t i, std::int64_t a,
                                               T (&c)[block_values]) {
  // A vector of `bytes` bytes of T lanes, added, shifted and masked lane by lane: 16
  // bytes, the width of SSE2, in the baseline sweeps, and 32 in the AVX2 ones.
  using Lanes [[gnu::vector_size(bytes)]] = T;
  constexpr int per = bytes / sizeof(T);  // lanes in one vector
  Lanes lanes{};
  for (int k = 0; k < per; ++k) lanes[k] = static_cast<T>(k);
  Lanes v[block_values / per]{};
  Lanes n[block_values / per]{};
  for (int r = 0; r < block_values / per; ++r) {
    // cppcheck-suppress constStatement ; it takes the vector assignment for a bare access
    v[r] = static_cast<T>(i + std::int64_t{r} * per) + lanes;
  }
#pragma GCC unroll 4
  for (std::int64_t j = 0; j < a; ++j) {
    for (int r = 0; r < block_values / per; ++r) n[r] += v[r] & 1, v[r] >>= 1;
  }
  std::memcpy(c, n, sizeof c);
}

// term(c) for the value i of the walk's level `level`, c being the count of its set bits
// that the walk computed; in a trace build the visit is written first.
template <class Term, class Count>
[[gnu::always_inline]] inline std::int64_t visit(std::int64_t level, std::int64_t i,
                                                 Count c, Term term) {
  trace(level, i, static_cast<std::int64_t>(c));
  return term(c);
}

// The sum of term(c) over from <= i < to at the walk's level `level`, c the number of
// set bits of i, in increasing i, reduced after every addition by sum(s, t), for
// 0 <= a <= 62, 0 <= from <= to <= 2^a and T as for count_block(); term gives values in
// 0 .. mod - 1, and so does the result. The counts are computed block by block, the last
// block too, and the barrier after each block keeps them even when term does not read
// them, as at chainfull's last level: otherwise the compiler would drop the counting.
template <class T, int bytes, class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t sweep_lanes(std::int64_t level, std::int64_t a,
                                                       std::int64_t from, std::int64_t to,
                                                       Term term, Sum sum) {
  std::int64_t s = 0;
  T c[block_values];
  std::int64_t i = from;
  for (; to - i >= block_values; i += block_values) {
    count_block<T, bytes>(i, a, c);
    asm volatile("" : : "r"(c) : "memory");
    for (int k = 0; k < block_values; ++k) s = sum(s, visit(level, i + k, c[k], term));
  }
  if (i == to) return s;
  count_block<T, bytes>(i, a, c);
  asm volatile("" : : "r"(c) : "memory");
  for (int k = 0; k < to - i; ++k) s = sum(s, visit(level, i + k, c[k], term));
  return s;
}

// The narrowest lane width that holds every value below 2^a, for 0 <= a <= 62.
constexpr int lane_bits(std::int64_t a) {
  return a <= 16 ? 16 : a <= 32 ? 32 : 64;
}

// sweep_lanes() in lanes of `lane` bits (16, 32 or 64, at least lane_bits(a)).
template <int bytes, class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t sweep(int lane, std::int64_t level,
                                                 std::int64_t a, std::int64_t from,
                                                 std::int64_t to, Term term, Sum sum) {
  if (lane == 16) return sweep_lanes<std::uint16_t, bytes>(level, a, from, to, term, sum);
  if (lane == 32) return sweep_lanes<std::uint32_t, bytes>(level, a, from, to, term, sum);
  return sweep_lanes<std::uint64_t, bytes>(level, a, from, to, term, sum);
}

// Level b of the walk at a without its last value: the sum of g(c, b - 1) over
// 0 <= i < 2^a - 1, c the number of set bits of i, in increasing i and reduced after
// every addition, for 1 <= a <= 62 and b >= 1; result in 0 .. mod - 1. Every such i has
// c < a, so g recurses on a smaller a; g(0, b - 1) = 1 is answered here, with no call.
// A level with fewer values than a block, as at every level of a long chain of small a,
// is counted value by value, with no vector to fill.
template <std::int64_t (*g)(std::int64_t, std::int64_t)>
[[gnu::always_inline]] inline std::int64_t level_but_last(std::int64_t a,
                                                          std::int64_t b) {
  const std::int64_t last = values_below(a) - 1;
  const auto term = [b](auto c) {
    return c == 0 ? 1 : g(static_cast<std::int64_t>(c), b - 1);
  };
  if (last >= block_values) return sweep<16>(lane_bits(a), b, a, 0, last, term, add_mod);
  std::int64_t s = 0;
  for (std::int64_t i = 0; i < last; ++i)
    s = add_mod(s, visit(b, i, count_bits(i, a), term));
  return s;
}

// The number of set bits of the last value of level b, 2^a - 1, for 0 <= a <= 62,
// tested one at a time like those of any other value; result in 0 .. a. The walk below
// that value goes on with this count.
inline std::int64_t count_last(std::int64_t a, std::int64_t b) {
  const std::int64_t last = values_below(a) - 1;
  const std::int64_t c = count_bits(last, a);
  trace(b, last, c);
  return c;
}

// f(a, b) by the walk, for 1 <= a <= 62 and b >= low >= 1, where g(c, b') = f(c, b') for
// every c < a and whole(a') = f(a', low); result in 0 .. mod - 1. Each level's values but
// the last are summed first, each followed by the walk below it; the walk below the last
// value, f(c, b - 1) with c its count, then goes on in this loop, not in a deeper call,
// so that calls nest at most a + 1 deep and memory stays flat whatever b is. The sums of
// the levels are exact modular sums, added one by one into the total.
template <std::int64_t (*g)(std::int64_t, std::int64_t), std::int64_t low, class Whole>
std::int64_t walk(std::int64_t a, std::int64_t b, Whole whole) {
  std::int64_t s = 0;
  std::int64_t unpassed = b;  // the highest level whose values are not yet passed()
  for (; b > low; --b) {
    if (a == 0) return add_mod(s, 1);
    s = add_mod(s, level_but_last<g>(a, b));
    if (b % levels_passed == 0) [[unlikely]]
      passed_levels(unpassed, b - 1, a, low);
    a = count_last(a, b);
  }
  if (unpassed != b) passed_levels(unpassed, b, a, low);
  return add_mod(s, a == 0 ? 1 : whole(a));
}

// Why the walk cannot count (a, b), or nullptr when it can: unless a or b is 0 (the count
// is then 1), 2^a must be a positive int64 and b must reach 0 by counting down.
constexpr const char* unwalkable(std::int64_t a, std::int64_t b) {
  if (a == 0 || b == 0) return nullptr;
  if (a < 0) return "a must not be negative";
  if (a > 62) return "a must be at most 62";
  if (b < 0) return "b must not be negative";
  return nullptr;
}

}  // namespace chain
