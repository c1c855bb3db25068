#pragma once

#include <cstdint>

namespace chain {

// The prime that every chain count is reduced by. It is below 2^30, so the product of
// two reduced values is below 2^60 and the sum of two is below 2^31: both fit in int64.
inline constexpr std::int64_t mod = 1000000007;

// Lets the compiler rely on c, a function's stated contract; a call that breaks it is a
// fault in the caller, and the sanitizer build stops at it.
constexpr void assume(bool c) {
  if (!c) __builtin_unreachable();
}

// x * y % mod, for x and y in 0 .. mod - 1; result in 0 .. mod - 1. The product is in
// 0 .. 2^60, and saying so lets the compiler reduce it as an unsigned number.
constexpr std::int64_t mulmod(std::int64_t x, std::int64_t y) {
  const std::int64_t p = x * y;
  assume(p >= 0);
  return p % mod;
}

// a^b mod `mod`, for 0 <= a < mod and b >= 0; result in 0 .. mod - 1. Both factors of
// every product are below mod, so no product reaches 2^60. Only odd exponents recurse,
// and they pass on an even one, so calls nest at most popcount(b) + 1 <= 64 deep. The
// nested calls of binpow<u> go to binpow<u - 1>, binpow<u - 2>, ..., down to binpow<0>,
// the one instantiation that calls itself: so the first u - 1 nested calls each go to a
// function that does not recurse, which a compiler may inline as it would not inline a
// recursion. The steps are the same whatever u is.
template <int unrolled = 0>
constexpr std::int64_t binpow(std::int64_t a, std::int64_t b) {
  for (;;) {
    if (b == 0) return 1;
    if (b % 2 != 0) return mulmod(a, binpow<(unrolled > 0 ? unrolled - 1 : 0)>(a, b - 1));
    a = mulmod(a, a);
    b /= 2;
  }
}

}  // namespace chain
