#pragma once

// n * (n + 1) * (n + 2) for every 32-bit n, exactly, and its decimal text: in 128-bit
// arithmetic where the compiler has it, and everywhere in 64-bit arithmetic of its own.

#include <algorithm>
#include <cstdint>
#include <string>

namespace tri {

// A product of up to 94 bits: its magnitude high * 2^64 + low, and its sign.
struct wide {
  bool negative = false;  // never set for a zero product
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

// n * (n + 1) * (n + 2) for any int32 n, in 64-bit arithmetic; magnitude < 2^94. The
// first two factors give 0 <= n * (n + 1) < 2^62, and |n + 2| <= 2^31 + 1 < 2^32; with
// the first split into 32-bit halves, each partial product is below 2^64.
inline wide portable(std::int32_t n) {
  const std::int64_t m = n;
  const auto a = static_cast<std::uint64_t>(m * (m + 1));
  const std::int64_t b = m + 2;
  const std::uint64_t mb =
      b < 0 ? static_cast<std::uint64_t>(-b) : static_cast<std::uint64_t>(b);
  const std::uint64_t lo = (a & 0xffffffffu) * mb;  // < 2^32 * 2^32
  const std::uint64_t hi = (a >> 32) * mb;          // < 2^30 * 2^32
  wide w;
  w.low = lo + (hi << 32);
  w.high = (hi >> 32) + (w.low < lo ? 1 : 0);
  w.negative = b < 0 && a != 0;
  return w;
}

// The decimal text of w, with a minus sign only when w is negative; w.high < 2^32. The
// magnitude is divided by 10^9 in 32-bit pieces, each partial dividend a remainder below
// 10^9 < 2^30 shifted up by 32 bits plus a piece, so below 2^62; every quotient gives
// nine digits, and the leading zeros go at the end.
inline std::string text(wide w) {
  std::uint64_t piece[3] = {w.high, w.low >> 32, w.low & 0xffffffffu};
  std::string s;
  do {
    std::uint64_t r = 0;
    for (std::uint64_t& p : piece) {
      const std::uint64_t cur = r << 32 | p;
      p = cur / 1000000000;
      r = cur % 1000000000;
    }
    for (int d = 0; d < 9; ++d, r /= 10)
      s.insert(s.begin(), static_cast<char>('0' + r % 10));
  } while ((piece[0] | piece[1] | piece[2]) != 0);
  s.erase(0, std::min(s.find_first_not_of('0'), s.size() - 1));
  return w.negative ? '-' + s : s;
}

#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// n * (n + 1) * (n + 2) for any int32 n; |result| < 2^94, far inside the 128-bit range.
inline i128 product(std::int32_t n) {
  const i128 m = n;
  return (m + 1) * m * (m + 2);
}

// The decimal text of v, with a minus sign only when v is negative. The magnitude is
// taken in unsigned arithmetic, so even the most negative value has one.
inline std::string text(i128 v) {
  u128 m = v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v);
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  return v < 0 ? '-' + s : s;
}

// The decimal text of n * (n + 1) * (n + 2), for any int32 n.
inline std::string answer(std::int32_t n) {
  return text(product(n));
}
#else
// The decimal text of n * (n + 1) * (n + 2), for any int32 n.
inline std::string answer(std::int32_t n) {
  return text(portable(n));
}
#endif

}  // namespace tri
