#pragma once

// The progress of a walk, shown on standard error when that is a terminal: once the walk
// has run for a second, one status line, rewritten in place about once a second and
// erased before the answer is written, and before the program ends or stops on a signal
// from the terminal or a termination. The line is cut to the terminal's width, leaves
// the cursor at its start and is erased to the end of the screen, so that a resize that
// wraps it leaves nothing behind; it is written only while the process is in the
// terminal's foreground. It reads the count of visited values (visits.hpp) and looks at
// the clock only when the walk has spent its budget of values.

#include <cstdint>
#include <optional>
#include <string>

#include "visits.hpp"

namespace chain {

// The number of values the walk of (a, b) visits, every level counted and the last value
// of each level too, for a walk whose last level is `last_b` (1 for chainfull, 2 for
// chainmix) and a, b >= 0: x^a + (x - 1)^a - 1 with x = b - last_b + 2 when a >= 1 and
// b >= last_b, else 0; nothing when it is 2^64 or more.
std::optional<std::uint64_t> visits(std::int64_t a, std::int64_t b, std::int64_t last_b);

// A number of values that may pass the largest double: n, the number itself or infinity
// beyond the largest double, and lg, its base-10 logarithm, finite for every walk.
struct Count {
  double n, lg;
};

// The number visits() gives, also where it passes 2^64 or even the largest double, for
// a >= 1 and b >= last_b; n is exact while that number is below 2^53.
Count visits_about(std::int64_t a, std::int64_t b, std::int64_t last_b);

// The values visited since start_walk(), exactly while they are fewer than 2^64.
std::uint64_t visited();

// Starts counting the walk of (a, b) afresh, and decides once
// whether standard error is a terminal on which to show its progress; there, handles
// SIGINT, SIGQUIT, SIGTERM, SIGHUP and SIGTSTP, unless ignored, until end_walk().
void start_walk(std::int64_t a, std::int64_t b);

// Erases the status line if one is shown and the process is in the foreground, so that
// the terminal is left as before, and gives the signals back their dispositions.
void end_walk();

// The status line of `program` after `done` of `total` values in `seconds` of running,
// for 0 <= done <= total: the longest of
// "chainfull: 37.2% of 1.05e10 values, about 3 s left", then the same without the total,
// without the time left, and the share alone, that is shorter than `width`; empty when
// none is. No time left before the first value.
std::string status(const std::string& program, double done, Count total, double seconds,
                   std::size_t width);

}  // namespace chain
