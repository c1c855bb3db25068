#pragma once

// Arithmetic that the tests check the programs against, done independently of them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;
#endif

// x^e mod 1000000007, for x >= 0 and e >= 0, by left-to-right binary powering: a second
// method, independent of binpow's right-to-left recursion. Both factors of every
// product are below the modulus, under 2^30, so no product reaches 2^60.
inline std::int64_t power(std::int64_t x, std::int64_t e) {
  const std::uint64_t p = 1000000007;
  const std::uint64_t base = static_cast<std::uint64_t>(x) % p;
  std::uint64_t r = 1;
  for (int bit = 62; bit >= 0; --bit) {
    r = r * r % p;
    if ((e >> bit) & 1) r = r * base % p;
  }
  return static_cast<std::int64_t>(r);
}

// divsplit's output for a split: the count, then every factor followed by a space.
inline std::string listing(const std::vector<std::int64_t>& factors) {
  std::string s = std::to_string(factors.size()) + "\n";
  for (const std::int64_t d : factors) s += std::to_string(d) + " ";
  return s + "\n";
}

// Every divisor of m > 0, by trial division up to its square root.
inline std::vector<std::int64_t> divisors(std::int64_t m) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = 1; i * i <= m; ++i) {
    if (m % i == 0) out.push_back(i), out.push_back(m / i);
  }
  return out;
}

// The output divsplit must give for n and k, found from the full list of divisors of
// what is left at every step: any 32-bit n and k.
inline std::string expected_split(std::int64_t n, std::int64_t k) {
  std::vector<std::int64_t> factors;
  while (n != 1) {
    std::int64_t best = -1;
    if (n > 0) {
      for (const std::int64_t d : divisors(n)) {
        if (d <= k) best = std::max(best, d);
      }
    }
    if (best < 2) return "-1\n";
    factors.push_back(best);
    n /= best;
  }
  return listing(factors);
}
