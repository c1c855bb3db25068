// The floor model of bench/floor.hpp against hand computations: the values a walk visits
// and its cycles at the floor, for made-up units, on shapes small enough to add up by
// hand and on a wide one; and its power steps in vectors against the largest count of
// each vector of 8 values found value by value.

#include "floor.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Units all different, so that a cost charged to the wrong unit shows; the serial
// addition above the own work of a level at a = 1 and below that at a = 2.
constexpr floors::Units units{1.5, 1.6, 1.7, 4.4, 4.2, 0.8, 0.6, 2.0, 5.0};

struct Case {
  bool mix;
  int a;
  std::int64_t b;
  double values, cycles;
};

TEST(Floor, WalksAddUpAsByHand) {
  const Case cases[] = {
      // 2^22 vectors of 28 bit tests, 2^24 lane additions and 4 to fold the lanes.
      {false, 28, 1, 268435456.0, 4194304.0 * 28 * 1.5 + (16777216.0 + 4) * 1.6},
      // Level 2 (2 bit tests, 3 terms), the last level of a = 1 twice in line (1 bit
      // test, 2 terms) and the last value's level of a = 2 (2 bit tests, 4 terms).
      {false, 2, 2, 12, (2 * 0.8 + 3 * 0.6) + 2 * (0.8 + 2 * 0.6) + (1.6 + 4 * 0.6)},
      // Level 4 calls the walk of (1, 3) twice (two levels bound by the serial addition
      // and the last), level 3 has the walk of (1, 2) twice in line, then '2 2' above.
      {false, 2, 4, 40,
       (2 * 0.8 + 3 * 0.6) + 2 * (5.0 + 3 * 2.0) + (2 * 0.8 + 3 * 0.6) + 2 * (2 * 2.0) +
           11.4},
      // Two levels of a = 1, each bound by the serial addition, and the last level.
      {false, 1, 3, 6, 2.0 + 2.0 + (0.8 + 2 * 0.6)},
      // a = 3: 3 bit tests and one vector of 3 Montgomery steps (counts up to 3), its
      // addition and 3 to fold; value by value it would take 12 products.
      {true, 3, 2, 8, 3 * 0.8 + 3 * 4.4 + 4 * 1.7},
      // a = 2: value by value, 4 products and 4 additions, is cheaper than a vector.
      {true, 2, 2, 4, 2 * 0.8 + 4 * 4.2 + 4 * 0.6},
      // Level 3 at a = 2 has chainmix's last level of a = 1 twice in line (its one value
      // of count 1 takes one product, cheaper value by value) and goes on at a = 2.
      {true, 2, 3, 12,
       (2 * 0.8 + 3 * 0.6) + 2 * (0.8 + 4.2 + 2 * 0.6) + (2 * 0.8 + 4 * 4.2 + 4 * 0.6)},
      // Level 3 at a = 3: the last level of a = 1 three times in line, that of a = 2
      // three times through a call, then the last value's level of a = 3.
      {true, 3, 3, 34,
       (3 * 0.8 + 7 * 0.6) + 3 * (0.8 + 4.2 + 2 * 0.6) +
           3 * (5.0 + 2 * 0.8 + 4 * 4.2 + 4 * 0.6) + (3 * 0.8 + 3 * 4.4 + 4 * 1.7)},
  };
  for (const Case& c : cases) {
    const floors::Floor f = floors::walk_floor(units, c.a, c.b, c.mix);
    EXPECT_DOUBLE_EQ(f.values, c.values) << c.a << " " << c.b << (c.mix ? " mix" : "");
    EXPECT_NEAR(f.cycles, c.cycles, 1e-9 * c.cycles)
        << c.a << " " << c.b << (c.mix ? " mix" : "");
  }
}

// The Montgomery steps of a power of the count e: a square for each bit above the
// lowest, a product for each bit, found by halving.
int steps_of(int e) {
  int bits = 0;
  for (; e > 0; e /= 2) ++bits;
  return bits == 0 ? 0 : 2 * bits - 1;
}

TEST(Floor, PowerStepsFollowTheLargestCountOfEachVector) {
  floors::Units only_products{};
  only_products.mont_tp = 1;
  only_products.mul_tp = 1e9;  // value by value never cheaper
  for (int a = 3; a <= 12; ++a) {
    double steps = 0;
    for (std::int64_t first = 0; first < std::int64_t{1} << a; first += 8) {
      int largest = 0;
      for (std::int64_t i = first; i < first + 8; ++i) {
        int c = 0;
        for (std::int64_t v = i; v != 0; v /= 2) c += static_cast<int>(v % 2);
        if (c > largest) largest = c;
      }
      steps += steps_of(largest);
    }
    EXPECT_DOUBLE_EQ(floors::powers_level(only_products, a), steps) << "a = " << a;
  }
}

}  // namespace
