// triprod through its executable: the exact product across the 32-bit range, against a
// 128-bit product printed here in base 10^18 pieces.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "expect.hpp"
#include "oracle.hpp"
#include "run.hpp"

namespace {

// The decimal text of v (|v| < 10^36), as at most two pieces of 18 digits.
std::string decimal(i128 v) {
  const bool negative = v < 0;
  // The sign is taken off first because / and % on a negative value would give a negative
  // remainder, which the unsigned pieces cannot hold.
  if (negative) v = -v;
  const i128 piece = 1000000000000000000;
  const auto high = static_cast<unsigned long long>(v / piece);
  const auto low = static_cast<unsigned long long>(v % piece);
  char buf[64];
  if (high != 0) {
    // The low piece is padded to 18 digits to keep its leading zeros: 10^18 + 5 splits into 1 and
    // 5 and must print as 1000000000000000005.
    std::snprintf(buf, sizeof buf, "%llu%018llu", high, low);
  } else {
    std::snprintf(buf, sizeof buf, "%llu", low);
  }
  std::string s = negative ? "-" : "";
  return s += buf;
}

std::string product(std::int64_t n) {
  // The cast comes first so that both multiplications are done in 128 bits; at n = 2147483647 the
  // product is near 9.9 * 10^27, far past 64 bits.
  return decimal(static_cast<i128>(n) * (n + 1) * (n + 2)) + "\n";
}

TEST(Triprod, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", "0\n"},
      {"1", "6\n"},
      {"2", "24\n"},
      {"10", "1320\n"},
      {"-1", "0\n"},
      {"-2", "0\n"},
      {"-3", "-6\n"},
      {"1289", "2146687710\n"},
      {"-1291", "-2146687710\n"},
      {"1290", "2151683880\n"},
      {"-1292", "-2151683880\n"},
      {"2147483647", "9903520314283042197045510144\n"},
      {"-2147483648", "-9903520300447984148205797376\n"},
      {" \n+7 9", "504\n"},
      {"7x", "504\n"},
  };
  for (const auto& [input, output] : cases) answers(triprod, input, output);
}

TEST(Triprod, MatchesAWiderProductAtTheEndsAndAtRandom) {
  std::vector<std::int64_t> ns;
  for (std::int64_t d = 0; d < 40; ++d) {
    // The last two windows, 1269 to 1308 and -1311 to -1272, straddle the points where the product
    // outgrows 32 bits: 1289 gives 2146687710, 1290 gives 2151683880.
    for (const std::int64_t n :
         {INT32_MIN + d, INT32_MAX - d, 1289 - 20 + d, -1291 - 20 + d}) {
      ns.push_back(n);
    }
  }
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<std::int64_t> any(INT32_MIN, INT32_MAX);
  for (int k = 0; k < 200; ++k) ns.push_back(any(rng));
  for (const std::int64_t n : ns) answers(triprod, std::to_string(n), product(n));
}

}  // namespace
