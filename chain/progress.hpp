#pragma once

// A walk's progress on standard error, when that is a terminal: after a second, a status
// line rewritten about once a second, cut to the terminal's width, erased before the
// answer, before the program ends and on a stop from the terminal.

#include <cstdint>
#include <optional>
#include <string>

#include "visits.hpp"

namespace chain {

// The values the walk of (a, b), a, b >= 0, with last level last_b visits, if below 2^64:
// x^a + (x - 1)^a - 1 for x = b - last_b + 2 if a >= 1 and b >= last_b, else 0.
std::optional<std::uint64_t> visits(std::int64_t a, std::int64_t b, std::int64_t last_b);

// A number of values that may pass the largest double: n, infinite beyond it, and lg,
// its base-10 logarithm, finite for every walk.
struct Total {
  double n, lg;
};

// visits() past 2^64 and the largest double too, n exact below 2^53; a >= 1, b >= last_b.
Total visits_about(std::int64_t a, std::int64_t b, std::int64_t last_b);

// The values visited since start_walk(), exactly while they are fewer than 2^64.
std::uint64_t visited();

// Starts counting the walk of (a, b) and decides whether to show its progress; on a
// terminal, handles SIGINT, SIGQUIT, SIGTERM, SIGHUP and SIGTSTP, unless ignored.
void start_walk(std::int64_t a, std::int64_t b);

// Erases the status line if shown and in the foreground, and restores the signals.
void end_walk();

// The status line after done of total values (0 <= done <= total) in seconds: the longest
// shorter than width of "chainfull: 37.2% of 1.05e10 values, about 3 s left", it without
// the total, without the time left, and the share alone; empty if none is.
std::string status(const std::string& program, double done, Total total, double seconds,
                   std::size_t width);

}  // namespace chain
