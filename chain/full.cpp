#include "barriers.hpp"
#include "front.hpp"
#include "lanes.hpp"
#include "sweeps.hpp"
#include "walk.hpp"

namespace chain {
namespace {

// f(c, 0) = 1 for a value of level 1 whose count is c, which is made all the same.
constexpr auto one = [](auto c) { return one_after(static_cast<std::int64_t>(c)); };

// f(a, 1) for 1 <= a <= 62: 2^a terms of 1; a = 1 value by value, a = 2 .. 4 in the
// lanes of small vectors, their values left uncounted, a larger level by the sweep.
[[gnu::always_inline]] inline std::int64_t last_level(std::int64_t a) {
  if (a == 1) return small_level<1>(1, one);
  if (a == 2) return ones_small_level<2>();
  if (a == 3) return ones_small_level<3>();
  if (a == 4) return ones_small_level<4>();
  return whole_level(ones, a, 1);
}

}  // namespace

template <>
inline constexpr bool last_level_in_line<last_level> = true;

// The walk of every level, for a = 0, b = 0, or 1 <= a <= 62 with b >= 1.
std::int64_t f(std::int64_t a, std::int64_t b) {
  if (b == 0 || a == 0) return 1;
  return walk<last_level, 1>(a, b);
}

const char* refuse(std::int64_t a, std::int64_t b) {
  return unwalkable(a, b);
}

}  // namespace chain
