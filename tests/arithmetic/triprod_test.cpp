// triprod in process and through its executable: both ways of forming the product and
// its text against a product of decimal digits, and the exact answer for every 32-bit n.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "expect.hpp"
#include "product.hpp"
#include "run.hpp"

namespace {

// The decimal text of n * (n + 1) * (n + 2) for |n| < 2^32, multiplied digit by digit in
// base 10 (the least significant digit first): no binary arithmetic wider than a digit
// times a factor plus a carry, each below 10 * 2^32 + 2^32.
std::string decimal_product(std::int64_t n) {
  std::vector<std::uint64_t> digits = {1};
  bool negative = false;
  for (const std::int64_t f : {n, n + 1, n + 2}) {
    negative = negative != (f < 0);
    const auto m = static_cast<std::uint64_t>(f < 0 ? -f : f);
    std::uint64_t carry = 0;
    for (std::uint64_t& d : digits) {
      const std::uint64_t v = d * m + carry;
      d = v % 10;
      carry = v / 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(carry % 10);
  }
  while (digits.size() > 1 && digits.back() == 0) digits.pop_back();
  std::string s = negative && digits.back() != 0 ? "-" : "";
  for (auto d = digits.rbegin(); d != digits.rend(); ++d)
    s += static_cast<char>('0' + *d);
  return s;
}

std::string product(std::int64_t n) {
  return decimal_product(n) + "\n";
}

// The edges of the 32-bit range (at d = 0) and of the 32-bit product and its sign (at d
// = 18 to 21), each with its neighbours: 40 of each, or with `nearest` d = 0-2 and 18-22.
std::vector<std::int64_t> edges(bool nearest = false) {
  std::vector<std::int64_t> ns;
  for (std::int64_t d = 0; d < 40; ++d) {
    if (nearest && d > 2 && (d < 18 || d > 22)) continue;
    for (const std::int64_t n :
         {INT32_MIN + d, INT32_MAX - d, 1289 - 20 + d, -1291 - 20 + d, -20 + d}) {
      ns.push_back(n);
    }
  }
  return ns;
}

TEST(TriprodArithmetic, BothWaysMatchADecimalProductAtTheEdgesAndAtRandom) {
  std::vector<std::int64_t> ns = edges();
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
  for (int k = 0; k < 200000; ++k) ns.push_back(any(rng));
  for (const std::int64_t n : ns) {
    const auto m = static_cast<std::int32_t>(n);
    const std::string want = decimal_product(n);
    ASSERT_EQ(tri::text(tri::portable(m)), want) << "n = " << n;
#ifdef __SIZEOF_INT128__
    ASSERT_EQ(tri::text(tri::product(m)), want) << "n = " << n;
#endif
    ASSERT_EQ(tri::answer(m), want) << "n = " << n;
  }
}

// Products whose 64-bit halves sit at a carry or at a piece boundary of the text.
TEST(TriprodArithmetic, PortableTextAtItsBoundaries) {
  const std::vector<std::pair<tri::wide, std::string>> cases = {
      {{false, 0, 0}, "0"},
      {{false, 0, 999999999}, "999999999"},
      {{false, 0, 1000000000}, "1000000000"},
      {{true, 0, 1000000000000000000}, "-1000000000000000000"},
      {{false, 0, UINT64_MAX}, "18446744073709551615"},
      {{false, 1, 0}, "18446744073709551616"},
      {{true, 0xffffffff, UINT64_MAX}, "-79228162514264337593543950335"},
  };
  for (const auto& [w, want] : cases) EXPECT_EQ(tri::text(w), want);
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

// Under an emulator, where each run starts one, the edges' nearest neighbours alone and a
// tenth as many random n: the arithmetic of all of them is checked in process there
// (TriprodArithmetic), and this checks the program.
TEST(Triprod, MatchesADecimalProductAtTheEndsAndAtRandom) {
  std::vector<std::int64_t> ns = edges(slowdown > 1);
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<std::int64_t> any(INT32_MIN, INT32_MAX);
  const int draws = slowdown > 1 ? 20 : 200;
  for (int k = 0; k < draws; ++k) ns.push_back(any(rng));
  for (const std::int64_t n : ns) answers(triprod, std::to_string(n), product(n));
}

}  // namespace
