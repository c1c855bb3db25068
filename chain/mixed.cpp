#include "front.hpp"
#include "levels.hpp"
#include "sweeps.hpp"
#include "walk.hpp"

namespace chain {
namespace {

// f(a, 2) for 1 <= a <= 62: 2^a powers f(c, 1) = 2^c; a small level value by value, a
// larger one by the sweep, its values left uncounted for a <= 4. A count c <= a has at
// most one set bit for a <= 2 and two for a <= 4: two_to<1> and two_to<2> call no
// binpow<0>.
[[gnu::always_inline]] inline std::int64_t last_level(std::int64_t a) {
  if (a < powers_whole_from) {
    if (a == 1) return small_level<1>(2, two_to<1>);
    if (a == 2) return small_level<2>(2, two_to<1>);
    if (a == 3) return small_level<3>(2, two_to<2>);
    return small_level<4>(2, two_to<2>);
  }
  if (a <= 4) return powers(a, 0, values_below(a));
  return whole_level(powers, a, 2);
}

}  // namespace

// The walk of every level but the last, f(a, 1) = 2^a, for a = 0, b = 0, b = 1 with
// a >= 0, or 1 <= a <= 62 with b >= 2.
std::int64_t f(std::int64_t a, std::int64_t b) {
  if (b == 0 || a == 0) return 1;
  if (b == 1) return binpow(2, a);
  return walk<last_level, 2>(a, b);
}

// b = 1 needs no walk, only a power with a non-negative exponent.
const char* refuse(std::int64_t a, std::int64_t b) {
  return b == 1 && a >= 0 ? nullptr : unwalkable(a, b);
}

}  // namespace chain
