#pragma once

// The walk: f(a, b) = the sum over 0 <= i < 2^a of f(c, b - 1), c the set bits of i,
// every term added, every count made and every value counted (visits.hpp). The term of
// 2^a - 1, f(a, b - 1), is the next turn of a loop over the levels at one a.

#include <cstdint>
#include <type_traits>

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

// With clang, walk_at() is out of line for each shape: in one walk_loops() clang spilled
// the shapes' values around their calls, the more so with a register kept for frames.
#if defined(__clang__)
template <Count g, std::int64_t last_b, class Shape, LastLevel out_of_line,
          LastLevel in_line>
[[gnu::noinline]] std::int64_t walk_at(std::int64_t a, std::int64_t b);
#endif

// f(a, b) for b > last_b by the loop over the levels at one a (A for Small<A>), with
// g(c, b') = f(c, b') for c < a, out_of_line(a') = in_line(a') = f(a', last_b); for
// A >= 2 level last_b + 2 is out of the loop, its terms of count 1 walked in line.
template <Count g, std::int64_t last_b, class Shape, LastLevel out_of_line,
          LastLevel in_line>
std::int64_t walk_at(std::int64_t a, std::int64_t b) {
  constexpr bool peeled = !swept<Shape> && !std::is_same_v<Shape, Small<1>>;
  constexpr std::int64_t loop_end = peeled ? last_b + 2 : last_b + 1;
  std::int64_t s = 0;
  std::int64_t uncounted = b;
  while (b > loop_end) {
    const std::int64_t stop =
        b - loop_end > levels_per_count ? b - levels_per_count : loop_end;
    if constexpr (std::is_same_v<Shape, Small<1>>)
      while (b - stop >= 16 && add_levels_of_one<16>(s, b)) b -= 16;
#pragma GCC unroll 4
    for (; b > stop; --b) s = add_mod_rarely(s, level_but_last<g, Shape>(a, b));
    if (swept<Shape> || b > loop_end) count_levels(uncounted, b, a, last_b);
  }
  if constexpr (peeled) {
    if (b == last_b + 2) {
      const auto term = [](auto c) __attribute__((always_inline)) {
        if (c == 0) [[likely]]
          return std::int64_t{1};
        if (c == 1)
          return end_of_walk<out_of_line, in_line, last_b, Small<1>>(0, 1, last_b + 1);
        return g(static_cast<std::int64_t>(c), last_b + 1);
      };
      s = add_mod_rarely(s, small_but_last<Shape::a>(b, term));
    }
  }
  return end_of_walk<out_of_line, in_line, last_b, Shape>(s, a, uncounted);
}

// last_level() out of line, for the walk's many calls of it.
template <LastLevel last_level>
[[gnu::noinline]] std::int64_t last_level_out_of_line(std::int64_t a) {
  return last_level(a);
}

template <LastLevel last_level, std::int64_t last_b>
[[gnu::noinline]] std::int64_t walk_loops(std::int64_t a, std::int64_t b);

// The most levels above the last of a walk at a = 1 that short_walk_of_one() takes.
inline constexpr std::int64_t short_walk_levels = 8;

// walk_at<g, last_b, Small<1>, ...>(1, b) for b - last_b <= short_walk_levels, level by
// level, in a function of its own that needs few registers.
template <Count g, std::int64_t last_b, LastLevel out_of_line, LastLevel in_line>
[[gnu::noinline]] std::int64_t short_walk_of_one(std::int64_t b) {
  std::int64_t a = 1;
  std::int64_t s = 0;
  const std::int64_t levels = b - last_b;
  while (b > last_b + 1 && add_levels_of_one<1>(s, b)) --b;
  for (; b > last_b + 1; --b) s = add_mod_rarely(s, level_but_last<g, Small<1>>(a, b));
  return end_of_walk<out_of_line, in_line, last_b, Small<1>>(s, a, last_b + levels);
}

// f(a, b) for 1 <= a <= 62 and b >= last_b >= 1, where last_level(a') = f(a', last_b),
// its values left uncounted for a' <= 4.
template <LastLevel last_level, std::int64_t last_b>
[[gnu::always_inline]] inline std::int64_t walk(std::int64_t a, std::int64_t b) {
  if (b == last_b) {
    count_visits(small_visits(a), last_b);
    return last_level_out_of_line<last_level>(a);
  }
  if (a == 1 && b - last_b <= short_walk_levels) {
    return short_walk_of_one<walk<last_level, last_b>, last_b,
                             last_level_out_of_line<last_level>, last_level>(b);
  }
  return walk_loops<last_level, last_b>(a, b);
}

// walk() for b > last_b, out of line: walk_at() for a's shape, named for each a <= 4.
template <LastLevel last_level, std::int64_t last_b>
std::int64_t walk_loops(std::int64_t a, std::int64_t b) {
  constexpr Count g = walk<last_level, last_b>;
  constexpr LastLevel out_of_line = last_level_out_of_line<last_level>;
  switch (a) {
    case 1:
      return walk_at<g, last_b, Small<1>, out_of_line, last_level>(a, b);
    case 2:
      return walk_at<g, last_b, Small<2>, out_of_line, last_level>(a, b);
    case 3:
      return walk_at<g, last_b, Small<3>, out_of_line, last_level>(a, b);
    case 4:
      return walk_at<g, last_b, Small<4>, out_of_line, last_level>(a, b);
    default:
      return walk_at<g, last_b, Swept, out_of_line, last_level>(a, b);
  }
}

}  // namespace chain
