#pragma once

#include <cstdint>

#include "barriers.hpp"
#include "bits.hpp"
#include "levels.hpp"
#include "mod.hpp"
#include "trace.hpp"
#include "visits.hpp"

namespace chain {

// g(c, b - 1) for the count c of a value of level b, 1 with no call for c = 0, the call
// off the straight path: at a = 1 every step of a long chain runs the path of c = 0.
template <std::int64_t (*g)(std::int64_t, std::int64_t)>
constexpr auto term_below(std::int64_t b) {
  return [b](auto c) -> std::int64_t {
    if (c == 0) [[likely]]
      return 1;
    return g(static_cast<std::int64_t>(c), b - 1);
  };
}

// walk_level()'s sum for 5 <= a <= 62, out of line: a level of 31 values or more pays
// for the call, and the walk's loop keeps its registers for the small levels.
template <std::int64_t (*g)(std::int64_t, std::int64_t)>
[[gnu::noinline]] std::int64_t sweep_level_but_last(std::int64_t a, std::int64_t b) {
  return sweep<16>(b, a, 0, values_below(a) - 1, term_below<g>(b), add_mod);
}

// count_fields<A>() for 1 <= A <= 4, through a barrier, so that it is made at every
// level.
template <int A>
[[gnu::always_inline]] inline std::uint64_t level_counts() {
  return unknown(count_fields<A>());
}

// The set bits of 2^a - 1, the last value of level b, tested as any other value's: a.
inline std::int64_t count_last(std::int64_t a, std::int64_t b) {
  const std::int64_t last = values_below(a) - 1;
  const std::int64_t c = count_bits(last, a);
  trace(b, last, c);
  return c;
}

// Level b >= 1 of the walk at a: the sum of g(c, b - 1) over 0 <= i < 2^a - 1, c the
// set bits of i, each addition reduced; the count of 2^a - 1 is made too, into a for
// A = 0 (5 <= a <= 62), beside the others' for A = a (1 <= a <= 4).
template <std::int64_t (*g)(std::int64_t, std::int64_t), int A>
[[gnu::always_inline]] inline std::int64_t walk_level(std::int64_t& a, std::int64_t b) {
  if constexpr (A == 0) {
    const std::int64_t s = sweep_level_but_last<g>(a, b);
    a = count_last(a, b);
    return s;
  } else {
    const std::uint64_t n = level_counts<A>();
    const std::int64_t last = values_below(A) - 1;
    const std::int64_t s = small_sum(b, n, last, term_below<g>(b), add_mod);
    trace(b, last, field(n, last));
    return s;
  }
}

// The sum of the level just above the last, and the visits of the small last levels
// below it, which it leaves for the walk to count.
struct AboveLast {
  std::int64_t sum;
  std::int64_t visits;
};

// The term of a value of the level above the last whose count is c: 1 for c = 0, else
// the last level at a = c, in line for c = 1, the most frequent, out of line otherwise.
template <std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t)>
constexpr auto term_above_last(std::int64_t& visits) {
  return [&visits](auto c) -> std::int64_t {
    if (c == 0) [[likely]]
      return 1;
    visits += small_visits(static_cast<std::int64_t>(c));
    if (c == 1) return in_line(1);
    return last_level(static_cast<std::int64_t>(c));
  };
}

// walk_level()'s sweep for the level above the last, level last_b + 1, for
// 5 <= a <= 62, out of line as sweep_level_but_last() is.
template <std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t),
          std::int64_t last_b>
[[gnu::noinline]] AboveLast sweep_above_last(std::int64_t a) {
  std::int64_t visits = 0;
  const std::int64_t s = sweep<16>(last_b + 1, a, 0, values_below(a) - 1,
                                   term_above_last<last_level, in_line>(visits), add_mod);
  return {s, visits};
}

// walk_level() for the level above the last, whose terms are the last levels.
template <std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t),
          std::int64_t last_b, int A>
[[gnu::always_inline]] inline AboveLast level_above_last(std::int64_t& a) {
  constexpr std::int64_t b = last_b + 1;
  if constexpr (A == 0) {
    const AboveLast level = sweep_above_last<last_level, in_line, last_b>(a);
    a = count_last(a, b);
    return level;
  } else {
    std::int64_t visits = 0;
    const std::uint64_t n = level_counts<A>();
    const std::int64_t last = values_below(A) - 1;
    const std::int64_t s =
        small_sum(b, n, last, term_above_last<last_level, in_line>(visits), add_mod);
    trace(b, last, field(n, last));
    return {s, visits};
  }
}

// s + walk_level<g, 1>(1, b), with the term of 1 added as a constant, not as a value
// chosen between it and g's.
template <std::int64_t (*g)(std::int64_t, std::int64_t)>
[[gnu::always_inline]] inline std::int64_t add_level_of_one(std::int64_t s,
                                                            std::int64_t b) {
  const std::uint64_t n = level_counts<1>();
  const std::int64_t c = field(n, 0);
  trace(b, 0, c);
  if (c == 0) [[likely]] {
    s = add_mod_rarely(s, 1);
  } else {
    s = add_mod_rarely(s, g(c, b - 1));
  }
  trace(b, 1, field(n, 1));
  return s;
}

// walk() with A as in walk_level(). The last value of a level, 2^a - 1, has a set bits,
// so every level of the loop has the same a; the level above the last is taken out of
// the loop, and for A >= 1 all values are counted at once.
template <std::int64_t (*g)(std::int64_t, std::int64_t), std::int64_t last_b, int A,
          std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t)>
std::int64_t walk_at(std::int64_t a, std::int64_t b) {
  std::int64_t s = 0;
  std::int64_t uncounted = b;
  while (b > last_b + 1) {
    // At most levels_per_count levels, then their values counted; four levels a turn,
    // eight at a = 1, where a level is a few instructions.
    const std::int64_t stop =
        b - last_b - 1 > levels_per_count ? b - levels_per_count : last_b + 1;
    if constexpr (A == 1) {
#pragma GCC unroll 8
      for (; b > stop; --b) s = add_level_of_one<g>(s, b);
    } else {
#pragma GCC unroll 4
      for (; b > stop; --b) s = add_mod_rarely(s, walk_level<g, A>(a, b));
    }
    if (A == 0 || b > last_b + 1) count_levels(uncounted, b, a, last_b);
  }
  const AboveLast above = level_above_last<last_level, in_line, last_b, A>(a);
  s = add_mod_rarely(s, above.sum);
  if constexpr (A == 0) {
    count_visits(values_below(a), last_b);
    count_visits(above.visits, last_b);
  } else {
    count_visits(((uncounted - last_b) << A) + above.visits + values_below(A), last_b);
  }
  return add_mod(s, in_line(A == 0 ? a : A));
}

// f(a, b) by the walk, for 1 <= a <= 62 and b > last_b >= 1, where g(c, b') = f(c, b')
// for c < a and b' > last_b, and last_level(a') = in_line(a') = f(a', last_b). The walk
// below a level's last value is the loop's next turn, so calls nest at most a + 1 deep.
template <std::int64_t (*g)(std::int64_t, std::int64_t), std::int64_t last_b,
          std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t)>
[[gnu::always_inline]] inline std::int64_t walk(std::int64_t a, std::int64_t b) {
  switch (a) {
    case 1:
      return walk_at<g, last_b, 1, last_level, in_line>(a, b);
    case 2:
      return walk_at<g, last_b, 2, last_level, in_line>(a, b);
    case 3:
      return walk_at<g, last_b, 3, last_level, in_line>(a, b);
    case 4:
      return walk_at<g, last_b, 4, last_level, in_line>(a, b);
    default:
      return walk_at<g, last_b, 0, last_level, in_line>(a, b);
  }
}

// sum_last_level() out of line, for the walk's many calls of it.
template <std::int64_t (*sum_last_level)(std::int64_t)>
[[gnu::noinline]] std::int64_t last_level_apart(std::int64_t a) {
  return sum_last_level(a);
}

template <std::int64_t (*sum_last_level)(std::int64_t), std::int64_t last_b>
[[gnu::noinline]] std::int64_t walk_above(std::int64_t a, std::int64_t b);

// The most levels above the last of a walk at a = 1 that short_walk_of_one() takes.
inline constexpr std::int64_t short_walk_levels = 8;

// walk_at<g, last_b, 1, last_level, in_line>(1, b) for b - last_b <= short_walk_levels,
// in a function of its own that needs few registers.
template <std::int64_t (*g)(std::int64_t, std::int64_t), std::int64_t last_b,
          std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t)>
[[gnu::noinline]] std::int64_t short_walk_of_one(std::int64_t b) {
  std::int64_t a = 1;
  std::int64_t s = 0;
  const std::int64_t levels = b - last_b;
  for (; b > last_b + 1; --b) s = add_mod_rarely(s, walk_level<g, 1>(a, b));
  const AboveLast above = level_above_last<last_level, in_line, last_b, 1>(a);
  s = add_mod_rarely(s, above.sum);
  count_visits((levels << 1) + above.visits + values_below(1), last_b);
  return add_mod(s, in_line(1));
}

// f(a, b) for 1 <= a <= 62 and b >= last_b >= 1, where sum_last_level(a') =
// f(a', last_b), its values left uncounted for a' <= 4.
template <std::int64_t (*sum_last_level)(std::int64_t), std::int64_t last_b>
[[gnu::always_inline]] inline std::int64_t walked(std::int64_t a, std::int64_t b) {
  if (b == last_b) {
    count_visits(small_visits(a), last_b);
    return last_level_apart<sum_last_level>(a);
  }
  if (a == 1 && b - last_b <= short_walk_levels) {
    return short_walk_of_one<walked<sum_last_level, last_b>, last_b,
                             last_level_apart<sum_last_level>, sum_last_level>(b);
  }
  return walk_above<sum_last_level, last_b>(a, b);
}

// walked() for b > last_b: the walk.
template <std::int64_t (*sum_last_level)(std::int64_t), std::int64_t last_b>
std::int64_t walk_above(std::int64_t a, std::int64_t b) {
  return walk<walked<sum_last_level, last_b>, last_b, last_level_apart<sum_last_level>,
              sum_last_level>(a, b);
}

}  // namespace chain
