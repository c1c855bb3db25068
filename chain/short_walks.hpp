#pragma once

// The ends of the walk: its last levels below a level at one a, and the walks at a = 1,
// the long ones many levels a turn and the short ones in line.

#include <cstdint>

#include "bits.hpp"
#include "levels.hpp"
#include "mod.hpp"
#include "trace.hpp"
#include "visits.hpp"

namespace chain {

// Whether levels b .. b - k + 1 at a = 1 have counts 0, made apart, tested by one branch;
// if so, adds to s their terms 1, each to s - mod, reduced where that reaches 0.
template <int k>
[[gnu::always_inline]] inline bool add_levels_of_one(std::int64_t& s, std::int64_t b) {
  std::uint64_t n[k];
  std::int64_t any = 0;
#pragma GCC unroll 16
  for (int j = 0; j < k; ++j) any |= field(n[j] = level_counts<1>(), 0);
  if (__builtin_expect(any != 0, 0)) return false;
  std::int64_t low = s - mod;
#pragma GCC unroll 16
  for (int j = 0; j < k; ++j) {
    trace(b - j, 0, field(n[j], 0));
    if (++low == 0) [[unlikely]]
      low = minus_mod(low + mod) - mod;
    trace(b - j, 1, field(n[j], 1));
  }
  s = low + mod;
  return true;
}

// s + level last_b + 1 + the last levels below it, for a walk at a whose values are
// counted here: for Small, those of all its levels from `uncounted` down at once.
template <LastLevel out_of_line, LastLevel in_line, std::int64_t last_b, class Shape>
[[gnu::always_inline]] inline std::int64_t end_of_walk(std::int64_t s, std::int64_t a,
                                                       std::int64_t uncounted) {
  const AboveLast above = level_above_last<out_of_line, in_line, last_b, Shape>(a);
  s = add_mod_rarely(s, above.sum);
  if constexpr (swept<Shape>) {
    count_visits(values_below(a), last_b);
    count_visits(above.visits, last_b);
    return add_mod(s, in_line(a));
  } else {
    constexpr int A = Shape::a;
    count_visits(((uncounted - last_b) << A) + above.visits + values_below(A), last_b);
    return add_mod(s, in_line(A));
  }
}

// The most levels above the last of a walk at a = 1 that walk_of_one() takes.
inline constexpr std::int64_t short_walk_levels = 8;

// walk_at<g, last_b, Small<1>, ...>(1, b) from level b with the sum s of the levels
// above, for a count not as expected; `uncounted` as in end_of_walk().
template <Count g, std::int64_t last_b, LastLevel out_of_line, LastLevel in_line>
[[gnu::cold, gnu::noinline]] std::int64_t short_walk_rest(std::int64_t s, std::int64_t b,
                                                          std::int64_t uncounted) {
  std::int64_t a = 1;
  for (; b > last_b + 1; --b) s = add_mod_rarely(s, level_but_last<g, Small<1>>(a, b));
  return end_of_walk<out_of_line, in_line, last_b, Small<1>>(s, a, uncounted);
}

// walk_at<g, last_b, Small<1>, ...>(1, b) for b - last_b <= short_walk_levels, level by
// level, the level above the last too, its calls all off the straight path.
template <Count g, std::int64_t last_b, LastLevel out_of_line, LastLevel in_line>
[[gnu::always_inline]] inline std::int64_t walk_of_one(std::int64_t b) {
  const std::int64_t levels = b - last_b;
  std::int64_t s = 0;
  for (; b > last_b; --b)
    if (!add_levels_of_one<1>(s, b)) [[unlikely]]
      return short_walk_rest<g, last_b, out_of_line, in_line>(s, b, last_b + levels);
  s = add_mod(s, in_line(1));
  count_visits(2 * levels + values_below(1), last_b);
  return s;
}

}  // namespace chain
