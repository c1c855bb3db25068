#pragma once

#include <cstdint>

// The prime that every chain count is reduced by. It is below 2^30, so the product of
// two reduced values is below 2^60 and the sum of two is below 2^31: both fit in int64.
inline constexpr std::int64_t mod = 1000000007;

// a^b mod `mod`, for 0 <= a < mod and b >= 0; result in 0 .. mod - 1. Both factors of
// every product are below mod, so no product reaches 2^60. Only odd exponents recurse,
// and they pass on an even one, so calls nest at most popcount(b) + 1 <= 64 deep.
constexpr std::int64_t binpow(std::int64_t a, std::int64_t b) {
  for (;;) {
    if (b == 0) return 1;
    if (b % 2 != 0) return a * binpow(a, b - 1) % mod;
    a = a * a % mod;
    b /= 2;
  }
}
