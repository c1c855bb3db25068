#include "front.hpp"
#include "walk.hpp"

namespace {

std::int64_t walk(std::int64_t a, std::int64_t b);

// f(a, b) with its base cases inline, as the walk calls it once for every value: 1 for
// a = 0 or b = 0, 2^a for b = 1, else the walk. Same domain and range as f.
inline std::int64_t step(std::int64_t a, std::int64_t b) {
  if (b == 0 || a == 0) return 1;
  if (b == 1) return binpow(2, a);
  return walk(a, b);
}

// The walk of every level but the last, f(a, 1) = 2^a, which closes the last value of
// the level above it. For 1 <= a <= 62 and b >= 2; result in 0 .. mod - 1.
std::int64_t walk(std::int64_t a, std::int64_t b) {
  return add(levels<step>(a, b, 1), binpow(2, a));
}

}  // namespace

// For a = 0, b = 0, b = 1 with a >= 0, or 1 <= a <= 62 with b >= 2; calls nest at most
// a + 1 deep, whatever b is.
std::int64_t f(std::int64_t a, std::int64_t b) {
  return step(a, b);
}

// b = 1 needs no walk, only a power with a non-negative exponent.
const char* refuse(std::int64_t a, std::int64_t b) {
  return b == 1 && a >= 0 ? nullptr : unwalkable(a, b);
}
