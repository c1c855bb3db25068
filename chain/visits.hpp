#pragma once

// The count of the values a walk visits: the one thing the walk tells anyone while it
// runs. The walk reports what it has visited, a level or a piece of a sweep at a time;
// the count is kept against a budget, and only once the budget is spent does
// budget_spent() (the progress, progress.cpp) add it up, look at the clock and give a
// new budget. On a pipe the budget never runs out, so a report costs one subtraction
// and one branch. The budget is the one state of the walk besides `mod`: a program-wide
// variable rather than an argument, so that the hot loops need no register for it.

#include <cstdint>

namespace chain {

// The values the walk may still visit before budget_spent() is called.
extern std::int64_t visit_budget;

// Called once the budget is spent by a walk whose last level is `last_b`: adds what was
// spent to the count of visited values, updates the progress when due and gives a new
// budget.
[[gnu::cold, gnu::noinline]] void budget_spent(std::int64_t last_b);

// Records that the walk, whose last level is `last_b`, has visited n more values, for
// 0 <= n <= 2^62.
inline void count_visits(std::int64_t n, std::int64_t last_b) {
  visit_budget -= n;
  if (visit_budget <= 0) [[unlikely]]
    budget_spent(last_b);
}

// How often a walk's loop of levels counts the values of its levels: every this many
// levels, so that a long chain of small levels costs one test of b per level.
inline constexpr std::int64_t levels_per_count = std::int64_t{1} << 16;

// count_visits(2^a, last_b) n times, for 0 <= a <= 62 and n >= 0.
[[gnu::cold, gnu::noinline]] void count_levels_one_by_one(std::int64_t n, std::int64_t a,
                                                          std::int64_t last_b);

// count_visits() for the levels above `to` up to `from` of a walk's loop, at most
// levels_per_count of them and each of 2^a values, for 0 <= a <= 62, and sets from to
// `to`. Beyond a = 46 the levels are counted one by one, so that no count passes 2^62.
inline void count_levels(std::int64_t& from, std::int64_t to, std::int64_t a,
                         std::int64_t last_b) {
  if (a <= 46) [[likely]] {
    count_visits((from - to) << a, last_b);
  } else {
    count_levels_one_by_one(from - to, a, last_b);
  }
  from = to;
}

}  // namespace chain
