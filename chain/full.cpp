#include "front.hpp"
#include "sweeps.hpp"
#include "walk.hpp"

namespace chain {

// The walk of every level; the last, f(a, 1), sweeps all 2^a values with a term of 1
// each. For a = 0, b = 0, or 1 <= a <= 62 with b >= 1; result in 0 .. mod - 1. Calls
// nest at most a + 1 deep, whatever b is.
std::int64_t f(std::int64_t a, std::int64_t b) {
  if (b == 0 || a == 0) return 1;
  return add_mod(walk_levels<f>(a, b, 1), ones(lane_bits(a), a, 0, values_below(a)));
}

const char* refuse(std::int64_t a, std::int64_t b) {
  return unwalkable(a, b);
}

}  // namespace chain
