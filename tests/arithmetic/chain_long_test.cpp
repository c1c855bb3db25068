// The long walks of chainfull, chainmix and chainone through their executables: chains
// of 10^8 and 10^9 levels, the whole last levels of a = 32 and a = 33, and stress loops
// against the closed form (b + 1)^a. They take seconds natively and far longer under an
// emulator, so they carry a label of their own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "expect.hpp"
#include "oracle.hpp"
#include "run.hpp"

namespace {

std::string line(std::int64_t v) {
  return std::to_string(v) + "\n";
}

std::mt19937_64 rng(20261220);

TEST(ChainDepth, LongChainsNeitherExhaustTheStackNorGrowMemory) {
  answers(chainfull, "1 200000", "200001\n");
  answers(chainmix, "1 200000", "200001\n");
  answers(chainfull, "2 2000", line(power(2001, 2)));
  for (const std::string& program : {chainfull, chainmix}) {
    SCOPED_TRACE(program);
    const Result small = run(program, "1 1");
    const Result deep = run(program, "1 100000000");
    EXPECT_EQ(deep.status, 0);
    EXPECT_EQ(deep.out, "100000001\n");
    EXPECT_LE(deep.rss, small.rss + 1024) << "KiB";
  }
}

// f(1, 1000000006) = 1 + 1000000006: the last addition reaches the modulus exactly and
// must wrap to 0. A billion levels, a few seconds.
TEST(ChainDepth, ASumThatReachesTheModulusIsZero) {
  for (const std::string& program : {chainfull, chainmix}) {
    answers(program, "1 1000000006", "0\n", Launch{.seconds = 120});
  }
}

// The whole last level of a = 32 and of a = 33, on both sides of the edge of the third
// 16-bit chunk: 2^32 and 2^33 values, whose running sum passes the modulus 4 and 8
// times. Several seconds.
TEST(ChainStress, TheLastLevelsOfA32AndA33AreWalkedWhole) {
  answers(chainfull, "32 1", line(power(2, 32)), Launch{.seconds = 120});
  answers(chainfull, "33 1", line(power(2, 33)), Launch{.seconds = 240});
}

// Both sides of every edge of the walk's layouts that a short run reaches: the largest a
// whose levels are counted value by value and the smallest counted in blocks, and the
// edges of the 8-bit pieces and of the 16-bit chunks, at the last level and above it.
TEST(ChainStress, WalksOnBothSidesOfEveryEdgeOfTheirLayouts) {
  for (const std::int64_t a : {4, 5, 8, 9, 16, 17, 24, 25}) {
    const std::string at = std::to_string(a) + " ";
    answers(chainfull, at + "1", line(power(2, a)));
    answers(chainmix, at + "2", line(power(3, a)));
    if (a <= 17) answers(chainfull, at + "2", line(power(3, a)));
    if (a <= 9) answers(chainmix, at + "3", line(power(4, a)));
  }
}

// Walks at a = 16, in one 16-bit chunk, and at a >= 17, in two, at every level walked,
// and a walk whose level sums and total pass 2 * mod, as no small walk's do: 44722^2 is
// above 2 * 10^9.
TEST(ChainStress, WideLevelsAndSumsPastTwiceTheModulusMatchTheClosedForm) {
  const std::vector<std::pair<std::string, std::pair<std::int64_t, std::int64_t>>> walks =
      {
          {chainfull, {16, 2}}, {chainfull, {17, 2}},    {chainfull, {18, 2}},
          {chainmix, {16, 3}},  {chainmix, {17, 2}},     {chainmix, {17, 3}},
          {chainmix, {25, 2}},  {chainfull, {2, 44721}}, {chainmix, {2, 44721}},
      };
  for (const auto& [program, walk] : walks) {
    const auto [a, b] = walk;
    answers(program, std::to_string(a) + " " + std::to_string(b), line(power(b + 1, a)),
            Launch{.seconds = 120});
  }
}

TEST(ChainStress, WalksMatchTheClosedFormOnEverySmallPair) {
  for (std::int64_t a = 0; a <= 20; ++a) {
    for (std::int64_t b = 0; b <= 30; ++b) {
      if (std::pow(static_cast<double>(b + 1), static_cast<double>(a)) > 3e5)
        continue;  // too long a walk
      const std::string input = std::to_string(a) + " " + std::to_string(b);
      const std::string want = line(power(b + 1, a));
      answers(chainfull, input, want);
      answers(chainmix, input, want);
    }
  }
}

TEST(ChainStress, PowersOfTwoMatchAnIndependentPowerForRandomA) {
  std::uniform_int_distribution<std::int64_t> any(INT64_MIN, INT64_MAX);
  for (int k = 0; k < 150; ++k) {
    const std::int64_t a = any(rng) & INT64_MAX;
    const auto b = static_cast<std::int64_t>(rng() % 4);
    const std::string input = std::to_string(a) + " " + std::to_string(b);
    answers(chainone, input, b == 1 ? line(power(2, a)) : "0\n");
    answers(chainone, std::to_string(-a - 1) + " " + std::to_string(b + 2), "0\n");
    answers(chainmix, std::to_string(a) + " 1", line(power(2, a)));
  }
}

}  // namespace
