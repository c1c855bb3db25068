#pragma once

#include <cstdint>

namespace chain {

// The prime every chain count is reduced by; below 2^30, so that a product of two
// reduced values fits in int64, and a sum of two in 31 bits.
inline constexpr std::int64_t mod = 1000000007;

// Lets the compiler rely on c, a stated contract; a sanitizer build stops where it fails.
constexpr void assume(bool c) {
  if (!c) __builtin_unreachable();
}

// x * y % mod, for x and y in 0 .. mod - 1; said non-negative, it is reduced unsigned.
constexpr std::int64_t mulmod(std::int64_t x, std::int64_t y) {
  const std::int64_t p = x * y;
  assume(p >= 0);
  return p % mod;
}

// (x + y) mod `mod`, for x and y in 0 .. mod - 1, by one conditional subtraction.
constexpr std::int64_t add_mod(std::int64_t x, std::int64_t y) {
  const std::int64_t s = x + y;
  return s >= mod ? s - mod : s;
}

// s - mod, out of line and cold so that add_mod_rarely() keeps its branch.
[[gnu::noinline, gnu::cold]] inline std::int64_t minus_mod(std::int64_t s) {
  return s - mod;
}

// add_mod() by a branch, for sums that seldom pass mod: unlike a conditional move, it
// keeps the comparison off the sum's serial chain.
inline std::int64_t add_mod_rarely(std::int64_t x, std::int64_t y) {
  const std::int64_t s = x + y;
  return s >= mod ? minus_mod(s) : s;
}

template <int unrolled = 0>
constexpr std::int64_t binpow(std::int64_t a, std::int64_t b);

// binpow<unrolled>(a, b), its steps in line; for in_line, those of binpow<unrolled - 1>
// too, down to a call of binpow<0>, and otherwise a call of binpow<unrolled - 1>.
template <int unrolled, bool in_line>
[[gnu::always_inline]] constexpr std::int64_t binpow_steps(std::int64_t a,
                                                           std::int64_t b) {
  for (;;) {
    if (b == 0) return 1;
    if (b == 1) return mulmod(a, 1);
    if (b % 2 != 0) {
      if constexpr (in_line && unrolled > 0)
        return mulmod(a, binpow_steps<unrolled - 1, true>(a, b - 1));
      return mulmod(a, binpow<(unrolled > 0 ? unrolled - 1 : 0)>(a, b - 1));
    }
    a = mulmod(a, a);
    b /= 2;
  }
}

// a^b mod `mod` for 0 <= a < mod and b >= 0, in calls nested at most popcount(b) + 1 <=
// 64 deep: binpow<u> calls binpow<u - 1>, and binpow<0> itself. b = 1 skips binpow(a, 0).
template <int unrolled>
constexpr std::int64_t binpow(std::int64_t a, std::int64_t b) {
  return binpow_steps<unrolled, false>(a, b);
}

// f(c, 1) = 2^c mod `mod` for a count c >= 0, with no call for c = 0 and no binpow<0>
// for at most `unrolled` set bits.
#if defined(__clang__)
template <int unrolled = 7>
constexpr auto two_to = [](auto c) {
  return c == 0 ? std::int64_t{1} : binpow<unrolled>(2, static_cast<std::int64_t>(c));
};
#else
// In line down to the call of binpow<0>, as g++ -O3 has it: at -O2 g++ calls its part for
// c > 0 out of line. (Forced with clang, it made more instructions at -O3.)
template <int unrolled = 7>
constexpr auto two_to = [](auto c) __attribute__((always_inline)) {
  return c == 0 ? std::int64_t{1}
                : binpow_steps<unrolled, true>(2, static_cast<std::int64_t>(c));
};
#endif

// mod^-1 mod 2^32 by Newton's x <- x (2 - mod x) from x = mod, right in its low 3 bits
// (an odd number is its own inverse mod 8); each step doubles them.
inline constexpr std::uint32_t mod_inverse = [] {
  auto x = static_cast<std::uint32_t>(mod);
  for (int k = 0; k < 4; ++k) x *= 2 - static_cast<std::uint32_t>(mod) * x;
  return x;
}();
static_assert(mod_inverse * static_cast<std::uint32_t>(mod) == 1);

// x 2^32 mod `mod`, x in Montgomery's form with R = 2^32, for x in 0 .. mod - 1.
constexpr std::uint32_t montgomery_form(std::uint32_t x) {
  return static_cast<std::uint32_t>((std::uint64_t{x} << 32) % mod);
}

}  // namespace chain
