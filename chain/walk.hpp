#pragma once

#include <cstdint>
#include <limits>

#include "mod.hpp"

// (x + y) mod `mod`, for x and y in 0 .. mod - 1; result in 0 .. mod - 1. The sum is
// below 2 * mod < 2^31, so one conditional subtraction reduces it exactly.
constexpr std::int64_t add(std::int64_t x, std::int64_t y) {
  const std::int64_t s = x + y;
  return s >= mod ? s - mod : s;
}

// The number of set bits of i, for 0 <= a <= 62 and 0 <= i < 2^a, found by testing
// bits 0 .. a - 1 one at a time; result in 0 .. a. Shifts are by less than 63 bits.
constexpr std::int64_t bits(std::int64_t i, std::int64_t a) {
  std::int64_t c = 0;
  for (std::int64_t j = 0; j < a; ++j) c += (i >> j) & 1;
  return c;
}

// How many consecutive values are counted together. The loop over them is the inner one,
// so the compiler tests the same bit of all of them side by side.
inline constexpr int lanes = 8;

// c[k] = bits(i + k, a) for k < lanes, testing bits 0 .. a - 1 of each value one at a
// time, for 0 <= a <= 62 and i + lanes <= 2^a; T is an unsigned type that holds i + lanes
// - 1 and is more than a - 1 bits wide, so no shift is over-wide; each c[k] in 0 .. a.
template <class T>
void block(std::int64_t i, std::int64_t a, T (&c)[lanes]) {
  T v[lanes];
  for (int k = 0; k < lanes; ++k) v[k] = static_cast<T>(i + k), c[k] = 0;
  for (std::int64_t j = 0; j < a; ++j) {
    for (int k = 0; k < lanes; ++k) c[k] += (v[k] >> j) & 1;
  }
}

// One level of the walk without its last value: the sum of g(bits(i, a), b - 1) over
// 0 <= i < 2^a - 1 in increasing i, reduced after every addition, for 1 <= a <= 62 and
// b >= 1, with T as for block(); result in 0 .. mod - 1. The value left out, 2^a - 1, is
// the only one with all a bits set, so every call made here lowers a.
template <std::int64_t (*g)(std::int64_t, std::int64_t), class T>
std::int64_t level(std::int64_t a, std::int64_t b) {
  const std::int64_t last = (std::int64_t{1} << a) - 1;
  std::int64_t s = 0;
  std::int64_t i = 0;
  for (T c[lanes]; i + lanes <= last; i += lanes) {
    block(i, a, c);
    for (int k = 0; k < lanes; ++k) s = add(s, g(c[k], b - 1));
  }
  for (; i < last; ++i) s = add(s, g(bits(i, a), b - 1));
  return s;
}

// level() with the narrowest lanes that hold every value below 2^a.
template <std::int64_t (*g)(std::int64_t, std::int64_t)>
std::int64_t head(std::int64_t a, std::int64_t b) {
  constexpr int narrow = std::numeric_limits<std::uint32_t>::digits;
  return a <= narrow ? level<g, std::uint32_t>(a, b) : level<g, std::uint64_t>(a, b);
}

// The walk at a from level b down to level low + 1, each level without its last value,
// summed and reduced after every addition, for 1 <= a <= 62 and b >= low >= 0: the last
// value of each level carries on at the same a one level lower, so these levels follow
// one another in this loop rather than in ever deeper calls. Result in 0 .. mod - 1.
template <std::int64_t (*g)(std::int64_t, std::int64_t)>
std::int64_t levels(std::int64_t a, std::int64_t b, std::int64_t low) {
  std::int64_t s = 0;
  for (; b > low; --b) s = add(s, head<g>(a, b));
  return s;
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
