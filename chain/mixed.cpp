#include "front.hpp"
#include "sweeps.hpp"
#include "walk.hpp"

namespace chain {
namespace {

// f(a, 2) for 1 <= a <= 62: level 2, all 2^a values with one power f(c, 1) = 2^c each.
std::int64_t last_level(std::int64_t a) {
  return whole_level(powers, a, 2);
}

}  // namespace

// The walk of every level but the last, f(a, 1) = 2^a. For a = 0, b = 0, b = 1 with
// a >= 0, or 1 <= a <= 62 with b >= 2; result in 0 .. mod - 1. Calls nest at most a + 1
// deep, whatever b is.
std::int64_t f(std::int64_t a, std::int64_t b) {
  if (b == 0 || a == 0) return 1;
  if (b == 1) return binpow(2, a);
  return walk<f, 2>(a, b, last_level);
}

// b = 1 needs no walk, only a power with a non-negative exponent.
const char* refuse(std::int64_t a, std::int64_t b) {
  return b == 1 && a >= 0 ? nullptr : unwalkable(a, b);
}

}  // namespace chain
