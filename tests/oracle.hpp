#pragma once

// Arithmetic that the tests check the programs against, done independently of them.

#include <cstdint>

__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// x^e mod 1000000007, for x >= 0 and e >= 0, by left-to-right binary powering in 128-bit
// arithmetic: a second method, independent of binpow's right-to-left recursion.
inline std::int64_t power(std::int64_t x, std::int64_t e) {
  const u128 p = 1000000007;
  u128 r = 1;
  for (int bit = 62; bit >= 0; --bit) {
    r = r * r % p;
    if ((e >> bit) & 1) r = r * static_cast<u128>(x) % p;
  }
  return static_cast<std::int64_t>(r);
}
