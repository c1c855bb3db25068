#pragma once

// The progress of a walk, shown on standard error when that is a terminal: once the walk
// has run for a second, one status line, rewritten in place about once a second and
// erased before the answer is written. The line is cut to the terminal's width, holds
// no escape sequence, and is written only while the process is in the terminal's
// foreground. The walk reports the values it visits a level or a piece of a sweep at a
// time, and looks at the clock only when it has spent a budget of values since the last
// look; on a pipe the budget never runs out, so a report costs one subtraction and one
// branch.

#include <cstdint>
#include <optional>
#include <string>

#include "sweeps.hpp"

namespace chain {

// The values the walk may still visit before it next looks at the clock.
extern std::int64_t budget;

// Called once the budget is spent by a walk whose last level is `low`: adds what was
// spent to the count of visited values, shows or updates the status line when due and
// gives a new budget.
[[gnu::cold, gnu::noinline]] void look(std::int64_t low);

// Records that the walk, whose last level is `low`, has visited n more values, for
// 0 <= n <= 2^62.
inline void passed(std::int64_t n, std::int64_t low) {
  budget -= n;
  if (budget <= 0) [[unlikely]]
    look(low);
}

// How often a walk's loop of levels passes on the values of its levels: every this many
// levels, so that a long chain of small levels costs one test of b per level.
inline constexpr std::int64_t levels_passed = std::int64_t{1} << 16;

// passed(2^a, low) n times, for 0 <= a <= 62 and n >= 0.
[[gnu::cold, gnu::noinline]] void passed_one_by_one(std::int64_t n, std::int64_t a,
                                                    std::int64_t low);

// passed() for the levels above `to` up to `from` of a walk's loop, at most
// levels_passed of them and each of 2^a values, for 0 <= a <= 62, and sets from to `to`.
// Every level of the loop has the same a: the last value of a level, 2^a - 1, has a set
// bits. Beyond a = 46 the levels are passed one by one, so that no count passes 2^62.
inline void passed_levels(std::int64_t& from, std::int64_t to, std::int64_t a,
                          std::int64_t low) {
  if (a <= 46) [[likely]] {
    passed((from - to) << a, low);
  } else {
    passed_one_by_one(from - to, a, low);
  }
  from = to;
}

// The values in one piece of a sweep: some milliseconds of work.
inline constexpr std::int64_t piece = std::int64_t{1} << 20;

// sweep(a, 0, 2^a) for 2^a > piece, taken piece by piece, each passed() once swept.
[[gnu::noinline]] std::int64_t in_pieces(Sweep sweep, std::int64_t a, std::int64_t low);

// The sum of sweep over the whole level 0 .. 2^a - 1 of a walk whose last level is
// `low`, for 0 <= a <= 62, passed() to the progress; a level of more than a piece is
// swept in pieces, so that the status line moves on even within a single level of 2^33
// values. The same modular sum as one sweep, in 0 .. mod - 1.
inline std::int64_t whole_level(Sweep sweep, std::int64_t a, std::int64_t low) {
  const std::int64_t n = std::int64_t{1} << a;
  if (n > piece) [[unlikely]]
    return in_pieces(sweep, a, low);
  passed(n, low);
  return sweep(a, 0, n);
}

// The number of values the walk of (a, b) visits, every level counted and the last value
// of each level too, for a walk whose last level is `low` (1 for chainfull, 2 for
// chainmix) and a, b >= 0: x^a + (x - 1)^a - 1 with x = b - low + 2 when a >= 1 and
// b >= low, else 0; nothing when it is 2^64 or more.
std::optional<std::uint64_t> visits(std::int64_t a, std::int64_t b, std::int64_t low);

// A number of values that may pass the largest double: n, the number itself or infinity
// beyond the largest double, and lg, its base-10 logarithm, finite for every walk.
struct Count {
  double n, lg;
};

// The number visits() gives, also where it passes 2^64 or even the largest double, for
// a >= 1 and b >= low; n is exact while that number is below 2^53.
Count visits_about(std::int64_t a, std::int64_t b, std::int64_t low);

// The values visited since start_walk(), exactly while they are fewer than 2^64.
std::uint64_t visited();

// Starts counting the walk of (a, b) by the program `name` afresh, and decides once
// whether standard error is a terminal on which to show its progress.
void start_walk(const char* name, std::int64_t a, std::int64_t b);

// Erases the status line if one is shown and the process is in the foreground, so that
// the terminal is left as before.
void end_walk();

// The status line of `program` after `done` of `total` values in `seconds` of running,
// for 0 <= done <= total: the longest of
// "chainfull: 37.2% of 1.05e10 values, about 3 s left", then the same without the total,
// without the time left, and the share alone, that is shorter than `width`; empty when
// none is. No time left before the first value.
std::string status(const std::string& program, double done, Count total, double seconds,
                   std::size_t width);

}  // namespace chain
