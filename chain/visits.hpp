#pragma once

// The values a walk visits, counted against a budget that budget_spent() (progress.cpp)
// renews; a global, so that the hot loops keep no register for it.

#include <cstdint>

#include "bits.hpp"

namespace chain {

// The values the walk may still visit before budget_spent() is called.
extern std::int64_t visit_budget;

// Adds the spent budget of a walk with last level last_b to its count, shows the
// progress when due and gives a new budget.
[[gnu::cold, gnu::noinline]] void budget_spent(std::int64_t last_b);

// Records that the walk with last level last_b has visited n more values, 0 <= n <= 2^62.
inline void count_visits(std::int64_t n, std::int64_t last_b) {
  visit_budget -= n;
  if (visit_budget <= 0) [[unlikely]]
    budget_spent(last_b);
}

// How many levels of a walk's loop go between two counts of their values.
inline constexpr std::int64_t levels_per_count = std::int64_t{1} << 16;

// count_visits(2^a, last_b) n times, for 0 <= a <= 62 and n >= 0.
[[gnu::cold, gnu::noinline]] void count_levels_one_by_one(std::int64_t n, std::int64_t a,
                                                          std::int64_t last_b);

// count_visits() for the levels to < b <= from (at most levels_per_count) of 2^a values,
// 0 <= a <= 62, then from = to; one by one past a = 46, so that no count passes 2^62.
inline void count_levels(std::int64_t& from, std::int64_t to, std::int64_t a,
                         std::int64_t last_b) {
  if (a <= 46) [[likely]]
    count_visits((from - to) << a, last_b);
  else
    count_levels_one_by_one(from - to, a, last_b);
  from = to;
}

// The values of a last level at a that the walk counts for it: all 2^a for a <= 4, none
// above, where the sweep counts its own.
constexpr std::int64_t small_visits(std::int64_t a) {
  return a <= 4 ? values_below(a) : 0;
}

}  // namespace chain
