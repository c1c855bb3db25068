// divsplit: the exact bytes of its answers and the properties of any answer for random
// 32-bit pairs, through its executable, and its split in process against a plain greedy
// rule over every small n.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "expect.hpp"
#include "oracle.hpp"
#include "run.hpp"
#include "split.hpp"

namespace {

// The greedy rule stated plainly: try every d from k down to 2, take the first divisor.
// Empty with ok false when a step finds none. Linear in k: for small n only.
std::vector<std::int64_t> greedy(std::int64_t n, std::int64_t k, bool& ok) {
  std::vector<std::int64_t> out;
  ok = true;
  while (n != 1) {
    std::int64_t d = std::min(k, n);
    while (d >= 2 && (n <= 0 || n % d != 0)) --d;
    if (d < 2) return ok = false, std::vector<std::int64_t>{};
    out.push_back(d);
    n /= d;
  }
  return out;
}

std::string pair(std::int64_t n, std::int64_t k) {
  return std::to_string(n) + " " + std::to_string(k);
}

TEST(Divsplit, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12 5", "2\n4 3 \n"},
      {"60 7", "3\n6 5 2 \n"},
      {"64 2", "6\n2 2 2 2 2 2 \n"},
      {"64 8", "2\n8 8 \n"},
      {"36 6", "2\n6 6 \n"},
      {"30 100", "1\n30 \n"},
      {"1000000000 1000", "3\n1000 1000 1000 \n"},
      {"2147395600 1000000000", "2\n536848900 4 \n"},
      {"1 5", "0\n\n"},
      {"1 0", "0\n\n"},
      {"7 5", "-1\n"},
      {"97 96", "-1\n"},
      {"720720 10", "-1\n"},
      {"12 1", "-1\n"},
      {"12 0", "-1\n"},
      {"0 5", "-1\n"},
      {"-6 5", "-1\n"},
      {"2147483647 2147483647", "1\n2147483647 \n"},
      {"2147483647 2147483646", "-1\n"},
      {"1073741824 2", listing(std::vector<std::int64_t>(30, 2))},
      {"-2147483648 2147483647", "-1\n"},
      {"2147483646 -2147483648", "-1\n"},
      {"1 -2147483648", "0\n\n"},
      {" \t12\n\n5\r\n", "2\n4 3 \n"},
      {"+12 +5 99", "2\n4 3 \n"},
      {"12 5x", "2\n4 3 \n"},
  };
  for (const auto& [input, output] : cases) answers(divsplit, input, output);
}

TEST(Divsplit, OraclesAgreeWithEachOther) {
  for (std::int64_t n = -3; n <= 400; ++n) {
    for (std::int64_t k = -1; k <= 30; ++k) {
      bool ok = false;
      const std::vector<std::int64_t> split = greedy(n, k, ok);
      ASSERT_EQ(expected_split(n, k), ok ? listing(split) : "-1\n") << pair(n, k);
    }
  }
}

// The split itself, in process, for every n from -3 to 3000 with every k up to 40, k
// around n and a few at random, against the plain greedy rule.
TEST(DivsplitArithmetic, EverySmallNMatchesThePlainGreedyRule) {
  std::mt19937 rng(20261220);
  for (std::int32_t n = -3; n <= 3000; ++n) {
    std::vector<std::int32_t> ks = {n - 1, n, n + 1};
    for (std::int32_t k = -1; k <= 40; ++k) ks.push_back(k);
    for (int draw = 0; draw < 3; ++draw)
      ks.push_back(std::uniform_int_distribution<std::int32_t>(2, std::max(2, n))(rng));
    for (const std::int32_t k : ks) {
      bool ok = false;
      const std::vector<std::int64_t> want = greedy(n, k, ok);
      std::vector<std::int32_t> got;
      ASSERT_EQ(divs::split(n, k, got), ok) << pair(n, k);
      if (!ok) continue;
      ASSERT_EQ(std::vector<std::int64_t>(got.begin(), got.end()), want) << pair(n, k);
    }
  }
}

// Reads divsplit's answer as its factors; false if it is -1.
bool parse(const std::string& out, std::vector<std::int64_t>& found) {
  if (out == "-1\n") return false;
  std::istringstream in(out);
  std::size_t count = 0;
  in >> count;
  std::int64_t d = 0;
  while (in >> d) found.push_back(d);
  EXPECT_EQ(found.size(), count);
  return true;
}

// 300 random 32-bit pairs: products of small numbers, which split often, and arbitrary
// large n, which mostly do not, with k large or small.
std::vector<std::pair<std::int64_t, std::int64_t>> large_pairs() {
  std::mt19937_64 rng(20261220);
  std::uniform_int_distribution<std::int64_t> any(1, INT32_MAX), small(2, 5000);
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  for (int trial = 0; trial < 300; ++trial) {
    std::int64_t n = any(rng);
    if (trial % 2 != 0) {
      n = 1;
      while (n * 5000 <= INT32_MAX) n *= small(rng);
    }
    pairs.emplace_back(n, trial % 3 == 0 ? any(rng) : small(rng));
  }
  return pairs;
}

// The split of each large pair, in process, against the oracle.
TEST(DivsplitArithmetic, RandomLargePairsMatchTheOracle) {
  for (const auto& [n, k] : large_pairs()) {
    std::vector<std::int32_t> got;
    const bool ok =
        divs::split(static_cast<std::int32_t>(n), static_cast<std::int32_t>(k), got);
    ASSERT_EQ(ok ? listing(std::vector<std::int64_t>(got.begin(), got.end())) : "-1\n",
              expected_split(n, k))
        << pair(n, k);
  }
}

// The large pairs through the program, each answer read back as factors that divide
// what is left and multiply to n; under an emulator, where each run starts one, every
// tenth pair, the split of all of them checked in process there.
TEST(Divsplit, RandomLargePairsSplitCorrectly) {
  const std::vector<std::pair<std::int64_t, std::int64_t>> pairs = large_pairs();
  const std::size_t stride = slowdown > 1 ? 10 : 1;
  for (std::size_t i = 0; i < pairs.size(); i += stride) {
    const auto [n, k] = pairs[i];
    const Result r = run(divsplit, pair(n, k));
    ASSERT_EQ(r.status, 0) << pair(n, k);
    ASSERT_EQ(r.out, expected_split(n, k)) << pair(n, k);
    std::vector<std::int64_t> found;
    if (!parse(r.out, found)) continue;
    std::int64_t product = 1;
    for (const std::int64_t d : found) {
      EXPECT_GE(d, 2);
      EXPECT_LE(d, k);
      EXPECT_EQ((n / product) % d, 0) << "a factor that does not divide what is left";
      product *= d;
    }
    EXPECT_EQ(product, n);
  }
}

}  // namespace
