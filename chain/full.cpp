#include "front.hpp"
#include "lanes.hpp"
#include "sweeps.hpp"
#include "walk.hpp"

namespace chain {
namespace {

// f(c, 0) = 1 for a value of level 1 whose count is c, which is computed all the same.
constexpr auto one = [](auto c) { return one_after(static_cast<std::int64_t>(c)); };

// f(a, 1) for 1 <= a <= 62: level 1, all 2^a values with a term of 1 each; the two of
// a = 1 value by value, those of a = 2 .. 4 in the lanes of small vectors, uncounted
// (small_visits), a larger level swept in vectors, its values counted.
[[gnu::always_inline]] inline std::int64_t last_level(std::int64_t a) {
  if (a <= 4) {
    if (a == 1) return small_level<1>(1, one);
    if (a == 2) return ones_small_level<2>();
    if (a == 3) return ones_small_level<3>();
    return ones_small_level<4>();
  }
  return whole_level(ones, a, 1);
}

}  // namespace

// The walk of every level. For a = 0, b = 0, or 1 <= a <= 62 with b >= 1; result in
// 0 .. mod - 1. Calls nest at most a + 1 deep, whatever b is.
std::int64_t f(std::int64_t a, std::int64_t b) {
  if (b == 0 || a == 0) return 1;
  return walked<last_level, 1>(a, b);
}

const char* refuse(std::int64_t a, std::int64_t b) {
  return unwalkable(a, b);
}

}  // namespace chain
