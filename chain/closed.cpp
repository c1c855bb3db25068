#include "front.hpp"
#include "mod.hpp"

namespace chain {

// 2^a mod `mod` for b = 1 and a >= 0, and 0 for every other b.
std::int64_t f(std::int64_t a, std::int64_t b) {
  return b == 1 ? binpow(2, a) : 0;
}

// The power needs an exponent that halving and decrementing bring to 0.
const char* refuse(std::int64_t a, std::int64_t b) {
  return b == 1 && a < 0 ? "a must be 0 or more when b is 1" : nullptr;
}

}  // namespace chain
