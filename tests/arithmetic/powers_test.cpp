// chainmix's sweeps of powers in vector lanes, in process: the Montgomery arithmetic of
// the lanes against %, each lane's power against a power found another way, and the
// sweeps against a slow sum, on ranges at every edge of a block, of a group of lanes
// and of a piece and a chunk, and on random ones. Each path runs where the processor has
// it and is skipped, with a message, where it has not.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "oracle.hpp"
#include "pairs.hpp"
#include "power_lanes.hpp"
#include "sweeps.hpp"
#include "walk.hpp"

namespace {

using namespace chain;

// The sum over from <= i < to of 2^popcount(i), one addition at a time in 64 bits and
// reduced once at the end, the count found by clearing the lowest set bit until none is
// left: apart from the sweeps' counting and running reduction.
std::int64_t slow_powers(std::int64_t from, std::int64_t to) {
  std::uint64_t s = 0;  // at most 2^20 terms below 2^30
  for (std::int64_t i = from; i < to; ++i) {
    int c = 0;
    for (auto v = static_cast<std::uint64_t>(i); v != 0; v &= v - 1) ++c;
    s += static_cast<std::uint64_t>(power(2, c));
  }
  return static_cast<std::int64_t>(s % mod);
}

// The sweeps of powers this machine runs, by name.
std::vector<std::pair<std::string, Sweep>> runnable() {
  std::vector<std::pair<std::string, Sweep>> all = {{"baseline", powers_base},
                                                    {"chosen", powers}};
#if defined(__x86_64__)
  if (has_avx2()) all.emplace_back("avx2", powers_avx2);
  if (has_avx512()) all.emplace_back("avx512", powers_avx512);
#endif
  return all;
}

// Checks every runnable sweep on from .. to at a against the slow sum.
void expect_sweeps(std::int64_t a, std::int64_t from, std::int64_t to) {
  const std::int64_t want = slow_powers(from, to);
  for (const auto& [isa, sweep] : runnable()) {
    EXPECT_EQ(sweep(a, from, to), want)
        << isa << ", a = " << a << ", from " << from << " to " << to;
  }
}

TEST(PowerSweeps, StretchesAtEveryEdgeMatchASlowSum) {
  // The edges of an 8-bit piece and of a 16-bit chunk, and of the bits of a count that
  // the lanes take: 2^bits values up to a = 3, 7, 15, 31 and 62.
  for (const std::int64_t a : {1,  2,  3,  4,  5,  6,  7,  8,  9,  15, 16, 17,
                               24, 31, 32, 33, 40, 47, 48, 49, 56, 61, 62}) {
    const std::int64_t n = values_below(a);
    // Starts on a block (16 values) and on a group of the AVX-512 powers (64), and one
    // off either side, at the bottom, in the middle and at the top; lengths short of
    // the ranges that the AVX-512 sweep takes (32) and of a group, on their edges, over
    // one group and over two.
    for (const std::int64_t from :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{15}, std::int64_t{16},
          std::int64_t{17}, std::int64_t{31}, std::int64_t{63}, std::int64_t{64},
          std::int64_t{65}, n / 2 - 1, n / 2, n - 97, n - 65, n - 64, n - 33, n - 32,
          n - 31, n - 17, n - 1}) {
      for (const std::int64_t length :
           {0, 1, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 97, 128, 129}) {
        const std::int64_t begin = std::clamp<std::int64_t>(from, 0, n);
        expect_sweeps(a, begin, std::min(n, begin + length));
      }
    }
  }
}

TEST(PowerSweeps, WholeLevelsMatchTheClosedForm) {
  // Over 0 .. 2^a - 1 the sum of 2^popcount is 3^a.
  for (std::int64_t a = 0; a <= 20; ++a) {
    for (const auto& [isa, sweep] : runnable())
      EXPECT_EQ(sweep(a, 0, values_below(a)), power(3, a)) << isa << ", a = " << a;
  }
}

TEST(PowerSweeps, WholePairsOfGroupsOfEveryFirstCountMatchASlowSum) {
  // A pair of groups, 128 values at 128 g, whose first value has b = ones(g) ones, sums
  // its values in vectors chosen by b: for each a with counts below 16 and each b, the
  // pair at g = 2^b - 1 alone, with the pair after it, and with its last value cut.
  for (std::int64_t a = 7; a <= 15; ++a) {
    for (std::int64_t b = 0; b <= a - 7; ++b) {
      const std::int64_t from = ((std::int64_t{1} << b) - 1) * 128;
      for (const std::int64_t length : {128, 256, 127})
        expect_sweeps(a, from, std::min(values_below(a), from + length));
    }
  }
}

TEST(PowerSweeps, RandomStretchesMatchASlowSum) {
  std::mt19937_64 random(21);
  for (int n = 0; n < 300; ++n) {
    const auto a = static_cast<std::int64_t>(random() % 62) + 1;
    const std::int64_t top = values_below(a);
    const auto from =
        static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(top));
    const auto most = std::min<std::int64_t>(top - from, 3000);
    const auto length =
        static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(most + 1));
    expect_sweeps(a, from, from + length);
  }
}

#if defined(__x86_64__)

constexpr std::size_t lanes = 8;
using Row = std::uint64_t[lanes];

// montgomery(x, y, where) when product holds, else add_mod_lanes(x, y, where), on rows
// of lanes, compiled for AVX-512.
template <bool product>
[[gnu::target("avx512f,avx512bw")]] void lanes_row(const Row& x, const Row& y,
                                                   __mmask8 where, Row& out) {
  __m512i vx;
  __m512i vy;
  std::memcpy(&vx, x, sizeof vx);
  std::memcpy(&vy, y, sizeof vy);
  const __m512i r = product ? montgomery(vx, vy, where) : add_mod_lanes(vx, vy, where);
  std::memcpy(out, &r, sizeof out);
}
// The exponents e of two vectors, in bytes 0 .. 15 as powers_of_two() takes them.
[[gnu::target("avx512f,avx512bw")]] void powers_rows(const Row (&e)[2], Row (&out)[2]) {
  std::uint8_t bytes[64]{};
  for (std::size_t k = 0; k < 2 * lanes; ++k)
    bytes[k] = static_cast<std::uint8_t>(e[k / lanes][k % lanes]);
  __m512i exponents;
  std::memcpy(&exponents, bytes, sizeof exponents);
  __m512i v[2];
  powers_of_two<6>(exponents, v);
  std::memcpy(out, v, sizeof out);
}

// pair_base() of the 128 counts of a whole pair, in the bytes of its two vectors.
using PairCounts = std::array<std::uint8_t, 128>;
[[gnu::target("avx512f,avx512bw")]] int pair_base_of(const PairCounts& counts) {
  __m512i v[2];
  std::memcpy(v, counts.data(), sizeof v);
  return pair_base(v);
}

// 2^-32 mod `mod`, as (2^32)^(mod - 2): the modulus is prime.
const std::uint64_t inverse_of_r = static_cast<std::uint64_t>(
    power(static_cast<std::int64_t>((std::uint64_t{1} << 32) % mod), mod - 2));

// Operands at the edges of 0 .. mod - 1 and of its halves, the Montgomery forms of 1
// and 2 and the inverse of 2^32, then random ones.
std::vector<std::uint64_t> operands() {
  const std::uint64_t p = mod;
  std::vector<std::uint64_t> all = {0,
                                    1,
                                    2,
                                    3,
                                    p / 2,
                                    p / 2 + 1,
                                    p - 2,
                                    p - 1,
                                    std::uint64_t{1} << 29,
                                    montgomery_form(1),
                                    montgomery_form(2),
                                    inverse_of_r};
  std::mt19937_64 random(2);
  while (all.size() < 200) all.push_back(random() % p);
  return all;
}

// Checks the lanes' operation op(x, y, where, out) on every pair of operands, eight at a
// time: x fixed and y from the list, or y such that x + y is the modulus or one below
// it; want(x, y) in the lanes of a mask that changes from row to row, x elsewhere.
template <class Want>
void expect_lanes(void (*op)(const Row&, const Row&, __mmask8, Row&), Want want) {
  const std::vector<std::uint64_t> xs = operands();
  for (std::size_t i = 0; i < xs.size(); ++i) {
    for (std::size_t j = 0; j < xs.size(); j += lanes) {
      Row x;
      Row y;
      Row got;
      for (std::size_t k = 0; k < lanes; ++k) {
        x[k] = xs[i];
        y[k] = xs[(j + k) % xs.size()];
      }
      y[0] = (mod - x[0]) % mod;
      y[1] = mod - 1 - x[1];
      const auto where = static_cast<__mmask8>(0xff ^ (i * 37 + j));
      op(x, y, where, got);
      for (std::size_t k = 0; k < lanes; ++k) {
        EXPECT_EQ(got[k], (where >> k & 1) != 0 ? want(x[k], y[k]) : x[k])
            << x[k] << " and " << y[k] << " in lane " << k;
      }
    }
  }
}

TEST(MontgomeryLanes, ProductsAndSumsAreExactAgainstTheRemainder) {
  if (!has_avx512())
    GTEST_SKIP() << "this processor lacks AVX-512: the lanes are not run";
  expect_lanes(lanes_row<true>, [](std::uint64_t x, std::uint64_t y) {
    return x * y % mod * inverse_of_r % mod;
  });
  expect_lanes(lanes_row<false>,
               [](std::uint64_t x, std::uint64_t y) { return (x + y) % mod; });
}

TEST(WholePairs, TheBaseIsFoundOnlyWhereEveryLaneHasItsOnes) {
  if (!has_avx512())
    GTEST_SKIP() << "this processor lacks AVX-512: the lanes are not run";
  // The counts of the pair at 128 g, b + popcount(k) for b = popcount(g), and, for
  // each b, the same counts with any one lane's count one more or one less, every count
  // the first one's, and the second group's counts one more: only the first have a base.
  for (int b = 0; b <= 55; ++b) {
    PairCounts counts{};
    for (std::size_t k = 0; k < counts.size(); ++k)
      counts[k] = static_cast<std::uint8_t>(b + std::popcount(k));
    EXPECT_EQ(pair_base_of(counts), b) << "base " << b;
    for (std::size_t k = 0; k < counts.size(); ++k) {
      for (const int change : {1, -1}) {
        PairCounts off = counts;
        off[k] = static_cast<std::uint8_t>(off[k] + change);
        EXPECT_EQ(pair_base_of(off), -1)
            << "base " << b << ", lane " << k << " by " << change;
      }
    }
    PairCounts alike{};
    alike.fill(static_cast<std::uint8_t>(b));
    EXPECT_EQ(pair_base_of(alike), -1) << "every count " << b;
    PairCounts high = counts;
    for (std::size_t k = 64; k < high.size(); ++k) ++high[k];
    EXPECT_EQ(pair_base_of(high), -1) << "base " << b << ", the second group one more";
  }
}

TEST(MontgomeryLanes, EachLaneTakesTheTwoToTheItsExponent) {
  if (!has_avx512())
    GTEST_SKIP() << "this processor lacks AVX-512: the lanes are not run";
  // Every exponent up to 63 once, and in every lane of both vectors, beside others.
  for (std::uint64_t first = 0; first < 64; ++first) {
    std::uint64_t e[2][lanes]{};  // Row e[2], which cppcheck 2.10 reads as e[lanes][2]
    std::uint64_t got[2][lanes]{};
    for (std::size_t r = 0; r < 2; ++r) {
      for (std::size_t j = 0; j < lanes; ++j)
        e[r][j] = (first + 9 * (r * lanes + j)) % 64;
    }
    powers_rows(e, got);
    for (std::size_t r = 0; r < 2; ++r) {
      for (std::size_t j = 0; j < lanes; ++j) {
        const std::uint64_t x = e[r][j];
        EXPECT_EQ(got[r][j],
                  static_cast<std::uint64_t>(power(2, static_cast<std::int64_t>(x))))
            << "2^" << x << " in lane " << j << " of vector " << r;
      }
    }
  }
}

#endif

}  // namespace
