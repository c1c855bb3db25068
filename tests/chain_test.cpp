// The chain-count pieces in process, and chainfull, chainmix and chainone through their
// executables, against tables and against the closed form (b + 1)^a computed here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "expect.hpp"
#include "mod.hpp"
#include "oracle.hpp"
#include "run.hpp"
#include "walk.hpp"

namespace {

// The text expected on stdout for v. answers() compares the whole output, so the newline counts as
// much as the digits.
std::string line(std::int64_t v) {
  return std::to_string(v) + "\n";
}

// The seed is fixed, so a full run draws the same values each time. The tests share this one
// generator, so running a subset of them, or adding a draw to one, changes the values that later
// tests see.
std::mt19937_64 rng(20261220);

TEST(Binpow, EdgeCases) {
  struct Case {
    std::int64_t a, b, want;
  };
  // 0^0 counts as 1. 2^30 = 1073741824 is the first power of two above the modulus, and one
  // subtraction of 1000000007 leaves 73741817. The exponent 1000000006 is the modulus less one,
  // which gives 1 for a prime modulus by Fermat's little theorem. mod - 1 acts as -1, so its
  // square is 1 and its cube is itself again.
  const std::vector<Case> cases = {
      {2, 0, 1},          {0, 0, 1},
      {0, 5, 0},          {5, 0, 1},
      {2, 1, 2},          {2, 30, 73741817},
      {2, 62, 145586002}, {2, 1000000006, 1},
      {mod - 1, 2, 1},    {mod - 1, 3, mod - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(binpow(c.a, c.b), c.want) << c.a << "^" << c.b;
}

TEST(Binpow, HugeExponentsMatchAnIndependentPower) {
  // INT64_MAX has all 63 value bits set and 2^62 only the topmost, the bit at which power() starts
  // its loop.
  const std::vector<std::int64_t> exponents = {1000000000000000000, INT64_MAX,
                                               INT64_MAX - 1, std::int64_t{1} << 62};
  for (const std::int64_t e : exponents) {
    EXPECT_EQ(binpow(2, e), power(2, e)) << e;
  }
}

TEST(Binpow, RandomBasesAndExponentsMatchAnIndependentPower) {
  std::uniform_int_distribution<std::int64_t> base(0, mod - 1), exponent(0, INT64_MAX);
  for (int k = 0; k < 20000; ++k) {
    const std::int64_t a = base(rng);
    // A draw from the whole range is almost never small, so every other round cuts the exponent
    // down to 0 .. 99.
    const std::int64_t b = k % 2 ? exponent(rng) : exponent(rng) % 100;
    ASSERT_EQ(binpow(a, b), power(a, b)) << a << "^" << b;
  }
}

TEST(Walk, AddReducesAtTheTopOfTheRange) {
  EXPECT_EQ(add(0, 0), 0);
  EXPECT_EQ(add(mod - 1, 1), 0);
  // The largest sum of two reduced values, 2 * mod - 2, needs the modulus taken off just once.
  EXPECT_EQ(add(mod - 1, mod - 1), mod - 2);
  // The largest sum that must stay as it is: one more would reach the modulus.
  EXPECT_EQ(add(mod - 2, 1), mod - 1);
}

TEST(Walk, BitCountsMatchPopcountInEveryLaneWidth) {
  // The loop ends at 62 because 2^63 does not fit in a signed 64-bit n.
  for (std::int64_t a = 0; a <= 62; ++a) {
    const std::int64_t n = std::int64_t{1} << a;
    std::uniform_int_distribution<std::int64_t> value(0, n - 1);
    for (int k = 0; k < 200; ++k) {
      // The first two rounds take the ends of the range: 0 has no bit set and n - 1 has all a of
      // them. Random draws would seldom hit either for a large a.
      const std::int64_t i = k < 2 ? (k == 0 ? 0 : n - 1) : value(rng);
      ASSERT_EQ(bits(i, a), __builtin_popcountll(i)) << i << " below 2^" << a;
      // block() is checked on the values i .. i + lanes - 1, which must all lie below 2^a. Near
      // the top of the range, or when 2^a is less than lanes, only bits() is checked.
      if (i + lanes > n) continue;
      std::uint64_t wide[lanes];
      block(i, a, wide);
      for (int lane = 0; lane < lanes; ++lane) {
        ASSERT_EQ(wide[lane], static_cast<std::uint64_t>(__builtin_popcountll(i + lane)));
      }
      // Up to a = 32 every value is at most 2^32 - 1 and fits a 32-bit lane.
      if (a > 32) continue;
      std::uint32_t narrow[lanes];
      block(i, a, narrow);
      for (int lane = 0; lane < lanes; ++lane) ASSERT_EQ(narrow[lane], wide[lane]);
    }
  }
}

TEST(Chainfull, Table) {
  // Each input is a, then b, and the order matters: "3 2" is 3^3 = 27 while "2 3" is 4^2 = 16. A
  // zero on either side gives 1 even if the other number is negative.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0 0", "1\n"},
      {"0 7", "1\n"},
      {"6 0", "1\n"},
      {"1 1", "2\n"},
      {"1 2", "3\n"},
      {"5 1", "32\n"},
      {"3 2", "27\n"},
      {"2 3", "16\n"},
      {"3 3", "64\n"},
      {"4 4", "625\n"},
      {"6 3", "4096\n"},
      {"0 -7", "1\n"},
      {"-6 0", "1\n"},
      {"0 " + std::to_string(INT64_MAX), "1\n"},
      {std::to_string(INT64_MIN) + " 0", "1\n"},
  };
  for (const auto& [input, output] : cases) answers(chainfull, input, output);
}

TEST(Chainmix, Table) {
  // With b = 1 the answer is 2^a for any a >= 0, so a may pass 62 here: "63 1" is twice the answer
  // to "62 1", 2 * 145586002 = 291172004.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0 0", "1\n"},
      {"0 5", "1\n"},
      {"6 0", "1\n"},
      {"1 1", "2\n"},
      {"62 1", "145586002\n"},
      {"100 1", "976371285\n"},
      {"3 2", "27\n"},
      {"6 3", "4096\n"},
      {"4 4", "625\n"},
      {"63 1", "291172004\n"},
      {"0 -5", "1\n"},
      {"-5 0", "1\n"},
      {"9223372036854775807 1", line(power(2, INT64_MAX))},
  };
  for (const auto& [input, output] : cases) answers(chainmix, input, output);
}

TEST(Chainone, Table) {
  // Only b = 1 gives a power of two. Any other b gives 0, whatever the sign of a, and "0 0" is 0
  // here where the other two programs print 1.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0 1", "1\n"},
      {"5 1", "32\n"},
      {"62 1", "145586002\n"},
      {"63 1", "291172004\n"},
      {"100 1", "976371285\n"},
      {"1000000000000000000 1", "719476260\n"},
      {"3 2", "0\n"},
      {"0 0", "0\n"},
      {"4 0", "0\n"},
      {"-4 0", "0\n"},
      {"-4 2", "0\n"},
      {"4 -1", "0\n"},
      {"9223372036854775807 1", line(power(2, INT64_MAX))},
  };
  for (const auto& [input, output] : cases) answers(chainone, input, output);
}

TEST(ChainFrontEnd, ReadsAnyWhiteSpaceAndStopsAfterB) {
  const std::vector<std::string> inputs = {
      "3 2",    "3 2\n",  "3\n\n2\n", "\t 3\v\f2\r\n",        "+3 +2",
      "003 02", "3 2 99", "3 2x",     "3 2 garbage \x01\xff", "3\n2",
  };
  for (const std::string& input : inputs) {
    answers(chainfull, input, "27\n");
    answers(chainmix, input, "27\n");
    answers(chainone, input, "0\n");
  }
  // With b = 2 chainone prints 0 for any a, so the loop above can't show that it reads a rightly.
  // With b = 1 the answer depends on a.
  answers(chainone, "+5 1", "32\n");
  // Reading stops at the first character that is not a digit: "0x2" is b = 0.
  answers(chainfull, "3 0x2", "1\n");
  answers(chainmix, "3 0x2", "1\n");
  answers(chainone, "3 0x2", "0\n");
}

// Each limit of the walks' domain from both sides: the nearest pair answered and the
// nearest one refused. a = 62 is below, where the walk is too long to finish.
TEST(ChainFrontEnd, EveryBoundHoldsOnBothSides) {
  const std::string negative = "a must not be negative", above = "a must be at most 62";
  const std::string b = "b must not be negative";
  const std::string max = "9223372036854775807", min = "-9223372036854775808";
  // Each row pairs an answered input with a refused one. Where a zero or b = 1 is answered without
  // a walk, the two may differ in b alone: chainmix takes "63 1" but not "63 2".
  holds({
      {chainfull, "0 1", "1\n", "-1 1", negative},
      {chainfull, "0 5", "1\n", "-1 5", negative},
      {chainfull, "1 5", "6\n", min + " 5", negative},
      {chainfull, "-1 0", "1\n", "-1 1", negative},  // b = 0 needs no walk
      {chainfull, "63 0", "1\n", "63 1", above},
      {chainfull, max + " 0", "1\n", max + " 3", above},
      {chainfull, "64 0", "1\n", "64 2", above},
      {chainfull, "1 0", "1\n", "1 -1", b},
      {chainfull, "0 -1", "1\n", "1 -1", b},  // a = 0 needs no walk
      {chainfull, "5 0", "1\n", "5 " + min, b},
      {chainmix, "0 1", "1\n", "-1 1", negative},
      {chainmix, max + " 1", line(power(2, INT64_MAX)), min + " 1", negative},
      {chainmix, "0 2", "1\n", "-1 2", negative},
      {chainmix, "-1 0", "1\n", "-1 2", negative},
      {chainmix, "63 1", "291172004\n", "63 2", above},  // b = 1 needs no walk
      {chainmix, "1000 1", line(power(2, 1000)), "1000 5", above},
      {chainmix, "63 0", "1\n", "63 2", above},
      {chainmix, "1 0", "1\n", "1 -1", b},
      {chainmix, "0 -1", "1\n", "1 -1", b},
      {chainone, "0 1", "1\n", "-1 1", "a must not be negative when b is 1"},
      {chainone, "-1 0", "0\n", "-1 1", "a must not be negative when b is 1"},
      {chainone, "-1 2", "0\n", min + " 1", "a must not be negative when b is 1"},
  });
}

// The other side of a <= 62: the walk of a = 62 starts, and is still under way, silent,
// when it is stopped a moment later.
TEST(ChainFrontEnd, AtA62TheWalkRuns) {
  // The walks need about 2^62 values or more, far beyond half a second. "62 1" is left out for
  // chainmix, which answers b = 1 without walking.
  const std::vector<std::pair<std::string, std::string>> runs = {
      {chainfull, "62 1"}, {chainfull, "62 2"}, {chainmix, "62 2"}, {chainmix, "62 3"}};
  for (const auto& [program, input] : runs) {
    SCOPED_TRACE(testing::Message() << program << " <<< '" << input << "'");
    const Result r = run(program, input, Launch{.seconds = 0.5, .stop = true});
    EXPECT_TRUE(r.stopped) << "status " << r.status << ", signal " << r.signal;
    // Empty output shows that nothing was printed before the walk was done.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

TEST(ChainDepth, LongChainsNeitherExhaustTheStackNorGrowMemory) {
  // With a = 1 the answer is b + 1, so the chain can be very deep while its count stays easy to
  // check.
  answers(chainfull, "1 200000", "200001\n");
  answers(chainmix, "1 200000", "200001\n");
  answers(chainfull, "2 2000", line(power(2001, 2)));
  for (const std::string& program : {chainfull, chainmix}) {
    SCOPED_TRACE(program);
    // The shallow run gives the program's own memory use as a baseline. Even one byte kept per
    // level would cost the deep run about 97656 KiB, far over the 1024 KiB allowed.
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

TEST(ChainStress, WalksMatchTheClosedFormOnEverySmallPair) {
  for (std::int64_t a = 0; a <= 20; ++a) {
    for (std::int64_t b = 0; b <= 30; ++b) {
      // The size is estimated in floating point because the exact power can overflow 64 bits:
      // 31^20 is near 7e29. For b = 1 the limit admits a up to 18 (262144), for b = 30 only up to
      // 3 (29791).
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
    // Clearing the sign bit gives a value in 0 .. INT64_MAX. Negating instead would overflow for
    // INT64_MIN.
    const std::int64_t a = any(rng) & INT64_MAX;
    const auto b = static_cast<std::int64_t>(rng() % 4);
    const std::string input = std::to_string(a) + " " + std::to_string(b);
    answers(chainone, input, b == 1 ? line(power(2, a)) : "0\n");
    // -a - 1 maps 0 .. INT64_MAX onto -1 .. INT64_MIN without overflow. b + 2 lies in 2 .. 5 and
    // so is never 1, the one b for which chainone refuses a negative a.
    answers(chainone, std::to_string(-a - 1) + " " + std::to_string(b + 2), "0\n");
    answers(chainmix, std::to_string(a) + " 1", line(power(2, a)));
  }
}

}  // namespace
