// The chain-count pieces in process, and chainfull, chainmix and chainone through their
// executables, against tables and against the closed form (b + 1)^a computed here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "expect.hpp"
#include "lanes.hpp"
#include "mod.hpp"
#include "oracle.hpp"
#include "run.hpp"
#include "sweeps.hpp"
#include "walk.hpp"

namespace {

using namespace chain;

std::string line(std::int64_t v) {
  return std::to_string(v) + "\n";
}

std::mt19937_64 rng(20261220);

TEST(Binpow, EdgeCases) {
  struct Case {
    std::int64_t a, b, want;
  };
  const std::vector<Case> cases = {
      {2, 0, 1},          {0, 0, 1},
      {0, 5, 0},          {5, 0, 1},
      {2, 1, 2},          {2, 30, 73741817},
      {2, 62, 145586002}, {2, 1000000006, 1},
      {mod - 1, 2, 1},    {mod - 1, 3, mod - 1},
      {0, 1, 0},          {mod - 1, 1, mod - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(binpow(c.a, c.b), c.want) << c.a << "^" << c.b;
}

TEST(Binpow, HugeExponentsMatchAnIndependentPower) {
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
    const std::int64_t b = k % 2 ? exponent(rng) : exponent(rng) % 100;
    ASSERT_EQ(binpow(a, b), power(a, b)) << a << "^" << b;
  }
}

TEST(Binpow, UnrolledFormsAgreeWithTheRecursiveOne) {
  std::uniform_int_distribution<std::int64_t> base(0, mod - 1);
  for (std::int64_t b = 0; b < 256; ++b) {
    const std::int64_t a = b < 64 ? 2 : base(rng);
    ASSERT_EQ(binpow<6>(a, b), binpow(a, b)) << a << "^" << b;
    ASSERT_EQ(binpow<2>(a, b), binpow(a, b)) << a << "^" << b;
  }
}

#if defined(__x86_64__)
// add_lanes() as the AVX2 and the AVX-512 sweeps build it, x and y in every lane: the
// last lane of the sum.
[[gnu::target("avx2")]] std::uint32_t add_lanes_avx2(std::uint32_t x, std::uint32_t y) {
  Sums<32> s = Sums<32>{} + x;
  add_lanes(s, Sums<32>{} + y);
  return s[7];
}
[[gnu::target("avx512f,avx512bw")]] std::uint32_t add_lanes_avx512(std::uint32_t x,
                                                                   std::uint32_t y) {
  Sums<64> s = Sums<64>{} + x;
  add_lanes(s, Sums<64>{} + y);
  return s[15];
}
#endif

TEST(Walk, AdditionsReduceAtTheTopOfTheRange) {
  struct Case {
    std::int64_t x, y, want;
  };
  const std::vector<Case> cases = {
      {0, 0, 0},
      {mod - 1, 1, 0},
      {mod - 1, mod - 1, mod - 2},
      {mod - 2, 1, mod - 1},
      {1, mod - 1, 0},
      {mod / 2, mod / 2 + 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(add_mod(c.x, c.y), c.want) << c.x << " + " << c.y;
    EXPECT_EQ(add_mod_rarely(c.x, c.y), c.want) << c.x << " + " << c.y;
    // In every lane of a vector, the case in lane k and others beside it.
    using Lanes = Sums<16>;
    const auto x = static_cast<std::uint32_t>(c.x);
    const auto y = static_cast<std::uint32_t>(c.y);
    Lanes s = {x, 0, x, static_cast<std::uint32_t>(mod - 1)};
    add_lanes(s, Lanes{y, y, 0, 0});
    EXPECT_EQ(s[0], c.want) << c.x << " + " << c.y << " in lanes";
    EXPECT_EQ(s[1], c.y % mod);
    EXPECT_EQ(s[2], c.x);
    EXPECT_EQ(s[3], mod - 1);
#if defined(__x86_64__)
    if (has_avx2()) {
      EXPECT_EQ(add_lanes_avx2(x, y), c.want) << c.x << " + " << c.y;
    }
    if (has_avx512()) {
      EXPECT_EQ(add_lanes_avx512(x, y), c.want) << c.x << " + " << c.y;
    }
#endif
  }
}

// The sum over from <= i < to of term(popcount(i)), one addition at a time in 64 bits
// and reduced once at the end: an oracle for the sweeps, independent of their counting
// and of their running reduction.
template <class Term>
std::int64_t slow_sweep(std::int64_t from, std::int64_t to, Term term) {
  std::uint64_t s = 0;  // a stretch holds at most 200 terms, each below 2^30
  for (std::int64_t i = from; i < to; ++i)
    s += static_cast<std::uint64_t>(
        term(__builtin_popcountll(static_cast<std::uint64_t>(i))));
  return static_cast<std::int64_t>(s % mod);
}

TEST(Walk, SizeAtTheEdgesOfItsType) {
  EXPECT_EQ(values_below(0), 1);
  EXPECT_EQ(values_below(31), 2147483648);
  EXPECT_EQ(values_below(32), 4294967296);
  EXPECT_EQ(values_below(33), 8589934592);
  EXPECT_EQ(values_below(62), 4611686018427387904);
}

// A counter of a block: count_block() compiled for one instruction set and vector width.
using BlockCounter = void (*)(std::int64_t, std::int64_t,
                              std::uint16_t (&)[block_values]);

// count_block() in vectors of `bytes` bytes for the number of chunks that a needs, as the
// sweeps choose it.
template <int bytes>
[[gnu::always_inline]] inline void count_chunks(std::int64_t i, std::int64_t a,
                                                std::uint16_t (&c)[block_values]) {
  switch (chunks_of(a)) {
    case 1:
      return count_block<bytes, 1>(i, a, c);
    case 2:
      return count_block<bytes, 2>(i, a, c);
    case 3:
      return count_block<bytes, 3>(i, a, c);
    default:
      return count_block<bytes, 4>(i, a, c);
  }
}

// count_chunks() compiled for the baseline instruction set.
template <int bytes>
void count_baseline(std::int64_t i, std::int64_t a, std::uint16_t (&c)[block_values]) {
  count_chunks<bytes>(i, a, c);
}

#if defined(__x86_64__)
// count_chunks() as the AVX2 sweeps compile it: in 32-byte vectors, for AVX2.
[[gnu::target("avx2")]] void count_avx2(std::int64_t i, std::int64_t a,
                                        std::uint16_t (&c)[block_values]) {
  count_chunks<32>(i, a, c);
}
#endif

// The blocks of values below 2^a worth checking: the first and the last; those whose
// values have every bit set in one 8-bit piece and none in the others, or every bit but
// that piece's; pieces of alternating bits; and blocks at random.
std::vector<std::int64_t> blocks_to_check(std::int64_t a) {
  const std::int64_t n = values_below(a);
  const auto aligned = [n](std::uint64_t v) {
    return static_cast<std::int64_t>(v & static_cast<std::uint64_t>(n - 1)) &
           ~std::int64_t{block_values - 1};
  };
  std::vector<std::int64_t> blocks = {0, aligned(~std::uint64_t{0})};
  for (int piece = 0; piece < 8; ++piece) {
    const std::uint64_t bits = std::uint64_t{0xff} << (8 * piece);
    for (const std::uint64_t v :
         {bits, ~bits, 0xaaaaaaaaaaaaaaaa & ~bits, 0x5555555555555555 | bits})
      blocks.push_back(aligned(v));
  }
  for (int k = 0; k < 60; ++k) blocks.push_back(aligned(rng()));
  return blocks;
}

// chainfull's small last levels with their terms in lanes against the same levels
// value by value, one reduced addition a term, and against their 2^a values.
TEST(Walk, SmallLastLevelsInLanesMatchTheSumValueByValue) {
  const auto one = [](auto c) { return one_after(static_cast<std::int64_t>(c)); };
  EXPECT_EQ(ones_small_level<2>(), small_level<2>(1, one));
  EXPECT_EQ(ones_small_level<3>(), small_level<3>(1, one));
  EXPECT_EQ(ones_small_level<4>(), small_level<4>(1, one));
  EXPECT_EQ(ones_small_level<4>(), 16);
}

// Every counter's counts of the blocks worth checking at every a, and the count of one
// value alone, against the compiler's popcount builtin.
TEST(Walk, CountsMatchPopcountAtEveryA) {
  std::vector<std::pair<std::string, BlockCounter>> counters = {
      {"16-byte baseline vectors", count_baseline<16>},
      {"32-byte baseline vectors", count_baseline<32>}};
#if defined(__x86_64__)
  if (has_avx2()) counters.emplace_back("AVX2 vectors", count_avx2);
#endif
  for (std::int64_t a = 0; a <= 62; ++a) {
    for (const std::int64_t i : blocks_to_check(a)) {
      for (const auto& [form, counter] : counters) {
        std::uint16_t c[block_values];
        counter(i, a, c);
        for (int k = 0; k < block_values && i + k < values_below(a); ++k) {
          const auto v = static_cast<std::uint64_t>(i + k);
          ASSERT_EQ(c[k], __builtin_popcountll(v))
              << i + k << " below 2^" << a << " in " << form;
          ASSERT_EQ(count_bits(i + k, a), __builtin_popcountll(v))
              << i + k << " below 2^" << a;
        }
      }
    }
  }
}

// A counter of the values of a block of `bytes` values in byte lanes: count_bytes()
// compiled for one instruction set, its counts written to c.
using ByteCounter = void (*)(std::int64_t, std::int64_t, std::uint8_t (&)[64]);

// count_bytes() in vectors of `bytes` bytes for the number of pieces that a needs, as
// the sweeps of ones choose it.
template <int bytes>
[[gnu::always_inline]] inline void count_pieces(std::int64_t i, std::int64_t a,
                                                std::uint8_t (&c)[64]) {
  Bytes<bytes> n;
  with_chunks<8>(
      a, [&](auto pieces) __attribute__((always_inline)) {
        count_bytes<bytes, decltype(pieces)::value>(i, a, n);
        return 0;
      });
  std::memcpy(c, &n, sizeof n);
}

void count_bytes_base(std::int64_t i, std::int64_t a, std::uint8_t (&c)[64]) {
  count_pieces<16>(i, a, c);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void count_bytes_avx2(std::int64_t i, std::int64_t a,
                                              std::uint8_t (&c)[64]) {
  count_pieces<32>(i, a, c);
}

[[gnu::target("avx512f,avx512bw")]] void count_bytes_avx512(std::int64_t i,
                                                            std::int64_t a,
                                                            std::uint8_t (&c)[64]) {
  count_pieces<64>(i, a, c);
}
#endif

// Every byte counter's counts of the blocks worth checking at every a, each block
// counted from the multiple of its width below it, against the compiler's popcount
// builtin; a counter this processor lacks is skipped, and the test says so.
TEST(Walk, CountsInBytesMatchPopcountAtEveryA) {
  struct Counter {
    std::string form;
    ByteCounter counter;
    int bytes;
    bool runs;
  };
  std::vector<Counter> counters = {
      {"16-byte baseline vectors", count_bytes_base, 16, true}};
#if defined(__x86_64__)
  counters.push_back({"AVX2 vectors", count_bytes_avx2, 32, has_avx2()});
  counters.push_back({"AVX-512 vectors", count_bytes_avx512, 64, has_avx512()});
#endif
  std::string skipped;
  for (const Counter& counter : counters) {
    if (!counter.runs) {
      skipped += " " + counter.form;
      continue;
    }
    for (std::int64_t a = 0; a <= 62; ++a) {
      for (const std::int64_t block : blocks_to_check(a)) {
        const std::int64_t i = block - block % counter.bytes;
        std::uint8_t c[64];
        counter.counter(i, a, c);
        for (int k = 0; k < counter.bytes && i + k < values_below(a); ++k) {
          ASSERT_EQ(c[k], __builtin_popcountll(static_cast<std::uint64_t>(i + k)))
              << i + k << " below 2^" << a << " in " << counter.form;
        }
      }
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "this processor lacks" << skipped;
}

// A sweep of one of the programs' last levels, compiled for one instruction set, and
// whether this processor runs it.
struct Path {
  std::string name;
  Sweep sweep;
  bool runs;
};

// Every sweep of ones and every sweep of powers, for every instruction set.
std::vector<Path> ones_paths() {
  return {
    {"ones_base", ones_base, true},
#if defined(__x86_64__)
        {"ones_avx2", ones_avx2, has_avx2()}, {"ones_avx512", ones_avx512, has_avx512()},
#endif
  };
}
std::vector<Path> powers_paths() {
  return {
    {"powers_base", powers_base, true},
#if defined(__x86_64__)
        {"powers_avx2", powers_avx2, has_avx2()},
        {"powers_avx512", powers_avx512, has_avx512()},
#endif
  };
}

// The paths of `paths` that this processor runs; the names of the others are added to
// `lacking`.
std::vector<Path> running(const std::vector<Path>& paths, std::string& lacking) {
  std::vector<Path> out;
  for (const Path& p : paths) {
    if (p.runs) {
      out.push_back(p);
    } else {
      lacking += " " + p.name;
    }
  }
  return out;
}

// The feature sets that the dispatch tells apart, as processors have them, and the
// sets that are odd but possible (a hypervisor may hide any flag).
TEST(Dispatch, EachFeatureSetRunsTheSweepsOfItsInstructionSets) {
  struct Case {
    const char* name;
    Features features;
    bool avx2, avx512;
  };
  const std::vector<Case> cases = {
      {"no AVX (Nehalem)", {}, false, false},
      {"AVX without AVX2 (Sandy Bridge)", {.avx = true}, false, false},
      {"AVX2 (Haswell)", {.avx = true, .avx2 = true}, true, false},
      {"AVX-512F without BW (Knights Landing)",
       {.avx = true, .avx2 = true, .avx512f = true},
       true,
       false},
      {"AVX-512BW without F", {.avx = true, .avx2 = true, .avx512bw = true}, true, false},
      {"AVX-512F and BW without AVX2",
       {.avx = true, .avx512f = true, .avx512bw = true},
       false,
       false},
      {"AVX-512F and BW (Skylake-SP)",
       {.avx = true, .avx2 = true, .avx512f = true, .avx512bw = true},
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(runs(c.features, Isa::base));
    EXPECT_EQ(runs(c.features, Isa::avx2), c.avx2);
    EXPECT_EQ(runs(c.features, Isa::avx512), c.avx512);
    const Isa widest = c.avx512 ? Isa::avx512 : c.avx2 ? Isa::avx2 : Isa::base;
    EXPECT_EQ(choose(c.features, Isa::avx512), widest);
    EXPECT_EQ(choose(c.features, Isa::avx2), c.avx2 ? Isa::avx2 : Isa::base);
    EXPECT_EQ(choose(c.features, Isa::base), Isa::base);
  }
}

// Three sweeps that tell themselves apart, for the choice among them.
std::int64_t first(std::int64_t, std::int64_t, std::int64_t) {
  return 1;
}
std::int64_t second(std::int64_t, std::int64_t, std::int64_t) {
  return 2;
}
std::int64_t third(std::int64_t, std::int64_t, std::int64_t) {
  return 3;
}

// The row chosen of a table is that of the instruction set chosen, in the order of Isa.
TEST(Dispatch, TheRowChosenIsThatOfTheInstructionSetChosen) {
  const KernelTable table = {{{first, 10}, {second, 20}, {third, 30}}};
  const Kernels k = chosen(table);
  const std::int64_t row = chosen_isa() == Isa::avx512 ? 3
                           : chosen_isa() == Isa::avx2 ? 2
                                                       : 1;
  EXPECT_EQ(k.sweep(0, 0, 0), row);
  EXPECT_EQ(k.whole_from, 10 * row);
}

// The name of an instruction set, as CHAIN_PATH and CHAIN_EXPECTED_PATH give it.
std::string name_of(Isa isa) {
  return isa == Isa::avx512 ? "avx512" : isa == Isa::avx2 ? "avx2" : "base";
}

// The sweeps chosen are those of the widest instruction set, up to the build's
// CHAIN_PATH, that CPUID and XCR0 show here, where an emulator's -cpu answers them.
// Where the environment names the path that the processor must take (the emulated test
// presets, CHAIN_EXPECTED_PATH), it is that one: a preset emulating another processor
// than it says fails here.
TEST(Dispatch, EachSweepIsChosenExactlyWhereTheProcessorRunsIt) {
  const char* expected = std::getenv("CHAIN_EXPECTED_PATH");
  if (expected != nullptr) {
    EXPECT_EQ(name_of(chosen_isa()), expected);
  }
#if defined(__x86_64__)
  const Processor cpu = processor();
  EXPECT_EQ(this_processor().avx, cpu.avx);
  EXPECT_EQ(has_avx2(), cpu.avx2);
  EXPECT_EQ(has_avx512(), cpu.avx512);
  const Isa isa = cpu.avx512 && widest_isa >= Isa::avx512 ? Isa::avx512
                  : cpu.avx2 && widest_isa >= Isa::avx2   ? Isa::avx2
                                                          : Isa::base;
  EXPECT_EQ(chosen_isa(), isa);
  EXPECT_EQ(ones, isa == Isa::avx512 ? ones_avx512
                  : isa == Isa::avx2 ? ones_avx2
                                     : ones_base);
  EXPECT_EQ(powers, isa == Isa::avx512 ? powers_avx512
                    : isa == Isa::avx2 ? powers_avx2
                                       : powers_base);
  EXPECT_EQ(powers_whole_from, isa == Isa::avx512 ? 3 : 5);
  if (!cpu.avx2 || !cpu.avx512)
    GTEST_SKIP() << "this processor lacks" << (cpu.avx2 ? "" : " AVX2")
                 << (cpu.avx512 ? "" : " AVX-512F/BW") << ": their sweeps are not chosen";
#else
  EXPECT_FALSE(has_avx2());
  EXPECT_FALSE(has_avx512());
  EXPECT_EQ(chosen_isa(), Isa::base);
  EXPECT_EQ(ones, ones_base);
  EXPECT_EQ(powers, powers_base);
  EXPECT_EQ(powers_whole_from, 5);
#endif
}

TEST(Sweeps, WholeLevelsMatchTheClosedForm) {
  std::string lacking;
  for (const auto& [paths, base] : {std::pair{ones_paths(), 2}, {powers_paths(), 3}}) {
    for (const Path& p : running(paths, lacking)) {
      for (std::int64_t a = 0; a <= 18; ++a) {
        EXPECT_EQ(p.sweep(a, 0, values_below(a)), power(base, a))
            << p.name << ", a = " << a;
      }
    }
  }
  if (!lacking.empty()) GTEST_SKIP() << "not run on this processor:" << lacking;
}

TEST(Sweeps, StretchesAnywhereBelowTwoToTheAMatchASlowSum) {
  const auto one = [](int) { return std::int64_t{1}; };
  const auto two = [](int c) { return power(2, c); };
  std::string lacking;
  const auto ones_run = running(ones_paths(), lacking);
  const auto powers_run = running(powers_paths(), lacking);
  // Every edge of an 8-bit piece and of a 16-bit chunk, and a few a between them.
  for (const std::int64_t a : {1,  3,  4,  5,  6,  7,  8,  9,  15, 16, 17, 23, 24,
                               25, 31, 32, 33, 40, 41, 47, 48, 49, 56, 57, 62}) {
    const std::int64_t n = values_below(a);
    // Starts on and off the edge of a block of every width, lengths of part of a block,
    // of one and of several, at the bottom, in the middle and at the top of the range.
    for (const std::int64_t from : {std::int64_t{0}, n / 3, n - 200, n - 129, n - 64,
                                    n - 40, n - 33, n - 16, n - 1}) {
      for (const std::int64_t length : {0, 1, 15, 16, 17, 40, 63, 64, 65, 200}) {
        const std::int64_t begin = std::max<std::int64_t>(0, from);
        const std::int64_t to = std::min(n, begin + length);
        const std::string where = ", a = " + std::to_string(a) + ", from " +
                                  std::to_string(begin) + " to " + std::to_string(to);
        for (const Path& p : ones_run)
          EXPECT_EQ(p.sweep(a, begin, to), slow_sweep(begin, to, one)) << p.name << where;
        for (const Path& p : powers_run)
          EXPECT_EQ(p.sweep(a, begin, to), slow_sweep(begin, to, two)) << p.name << where;
      }
    }
  }
  if (!lacking.empty()) GTEST_SKIP() << "not run on this processor:" << lacking;
}

// A stretch of exactly mod values, ending at the top of 2^30, on every path: the sum of
// its ones ends on the modulus, which the very last addition must wrap to 0, and one
// value fewer leaves mod - 1.
TEST(Sweeps, OnesEndingOnTheModulusWrapToZero) {
  std::string lacking;
  for (const Path& p : running(ones_paths(), lacking)) {
    EXPECT_EQ(p.sweep(30, values_below(30) - mod, values_below(30)), 0) << p.name;
    EXPECT_EQ(p.sweep(30, values_below(30) - mod + 1, values_below(30)), mod - 1)
        << p.name;
  }
  if (!lacking.empty()) GTEST_SKIP() << "not run on this processor:" << lacking;
}

// Stand-ins for f near the top of the range, so that every level's sum and the total of
// the levels pass 2 * mod many times over: g below the level walked, and its last level.
std::int64_t large_term(std::int64_t c, std::int64_t b) {
  return mod - 1 - (7 * c + b) % 5;
}
std::int64_t large_last_level(std::int64_t a) {
  return mod - 1 - a % 3;
}

// walk_at() for a's shape, as walk_loops() chooses it, with the stand-ins for g and
// the last level.
template <std::int64_t last_b>
std::int64_t walk_with_stand_ins(std::int64_t a, std::int64_t b) {
  constexpr LastLevel last = large_last_level;
  switch (a) {
    case 1:
      return walk_at<large_term, last_b, Small<1>, last, last>(a, b);
    case 2:
      return walk_at<large_term, last_b, Small<2>, last, last>(a, b);
    case 3:
      return walk_at<large_term, last_b, Small<3>, last, last>(a, b);
    case 4:
      return walk_at<large_term, last_b, Small<4>, last, last>(a, b);
    default:
      return walk_at<large_term, last_b, Swept, last, last>(a, b);
  }
}

// What walk_with_stand_ins<last_b>(a, b) must give, by the recursion as defined: the
// sum over every i < 2^a of the term of its count c, which is 1 for c = 0,
// large_last_level(c) when level b - 1 is level last_b, else large_term(c, b - 1) for
// c < a and, for the one value with c = a, the walk of a at level b - 1; for 2 <= a <= 4,
// whose short walks of count 1 walk_at() takes in line, c = 1 has the walk of 1 at
// level b - 1 too where that walk is short. Summed in 64 bits (2^a terms below 2^30
// each, for a <= 8) and reduced once.
std::uint64_t walk_oracle(std::int64_t a, std::int64_t b, std::int64_t last_b) {
  if (b == last_b) return static_cast<std::uint64_t>(large_last_level(a));
  const bool short_walk = a >= 2 && a <= 4 && b - 1 - last_b <= short_walk_levels;
  std::uint64_t s = 0;
  for (std::int64_t i = 0; i < std::int64_t{1} << a; ++i) {
    const auto c =
        static_cast<std::int64_t>(__builtin_popcountll(static_cast<std::uint64_t>(i)));
    const bool walked = c == a || (short_walk && c == 1);
    s += c == 0            ? 1
         : b - 1 == last_b ? static_cast<std::uint64_t>(large_last_level(c))
         : walked          ? walk_oracle(c, b - 1, last_b) % mod
                           : static_cast<std::uint64_t>(large_term(c, b - 1));
  }
  return s % mod;
}

// b up to 12: at a = 2 .. 4 the levels far above the last call the walks of count 1.
TEST(Walk, LevelSumsPastTwiceTheModulusAreReduced) {
  for (std::int64_t a = 1; a <= 8; ++a) {
    for (std::int64_t b = 2; b <= 12; ++b) {
      SCOPED_TRACE("a = " + std::to_string(a) + ", b = " + std::to_string(b));
      EXPECT_EQ(walk_with_stand_ins<1>(a, b),
                static_cast<std::int64_t>(walk_oracle(a, b, 1)));
      if (b >= 3) {
        EXPECT_EQ(walk_with_stand_ins<2>(a, b),
                  static_cast<std::int64_t>(walk_oracle(a, b, 2)));
      }
    }
  }
}

TEST(Chainfull, Table) {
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
  answers(chainone, "+5 1", "32\n");
  // Reading stops at the first character that is not a digit: "0x2" is b = 0.
  answers(chainfull, "3 0x2", "1\n");
  answers(chainmix, "3 0x2", "1\n");
  answers(chainone, "3 0x2", "0\n");
}

// Each limit of the walks' domain from both sides: the nearest pair answered and the
// nearest one refused. a = 62 is below, where the walk is too long to finish.
TEST(ChainFrontEnd, EveryBoundHoldsOnBothSides) {
  // Each refusal names the value refused.
  const auto negative = [](const std::string& a) {
    return "a must be 0 or more, not " + a;
  };
  const auto above = [](const std::string& a) {
    return "a must be at most 62, not " + a;
  };
  const auto b = [](const std::string& v) { return "b must be 0 or more, not " + v; };
  const auto one = [](const std::string& a) {
    return "a must be 0 or more when b is 1, not " + a;
  };
  const std::string max = "9223372036854775807", min = "-9223372036854775808";
  holds({
      {chainfull, "0 1", "1\n", "-1 1", negative("-1")},
      {chainfull, "0 5", "1\n", "-1 5", negative("-1")},
      {chainfull, "1 5", "6\n", min + " 5", negative(min)},
      {chainfull, "-1 0", "1\n", "-1 1", negative("-1")},  // b = 0 needs no walk
      {chainfull, "63 0", "1\n", "63 1", above("63")},
      {chainfull, max + " 0", "1\n", max + " 3", above(max)},
      {chainfull, "64 0", "1\n", "64 2", above("64")},
      {chainfull, "1 0", "1\n", "1 -1", b("-1")},
      {chainfull, "0 -1", "1\n", "1 -1", b("-1")},  // a = 0 needs no walk
      {chainfull, "5 0", "1\n", "5 " + min, b(min)},
      {chainmix, "0 1", "1\n", "-1 1", negative("-1")},
      {chainmix, max + " 1", line(power(2, INT64_MAX)), min + " 1", negative(min)},
      {chainmix, "0 2", "1\n", "-1 2", negative("-1")},
      {chainmix, "-1 0", "1\n", "-1 2", negative("-1")},
      {chainmix, "63 1", "291172004\n", "63 2", above("63")},  // b = 1 needs no walk
      {chainmix, "1000 1", line(power(2, 1000)), "1000 5", above("1000")},
      {chainmix, "63 0", "1\n", "63 2", above("63")},
      {chainmix, "1 0", "1\n", "1 -1", b("-1")},
      {chainmix, "0 -1", "1\n", "1 -1", b("-1")},
      {chainone, "0 1", "1\n", "-1 1", one("-1")},
      {chainone, "-1 0", "0\n", "-1 1", one("-1")},
      {chainone, "-1 2", "0\n", min + " 1", one(min)},
  });
}

// Where an input breaks two limits at once, the first in the order a < 0, a > 62, b < 0
// is the one said.
TEST(ChainFrontEnd, OfTwoBrokenLimitsTheFirstInOrderIsSaid) {
  const std::string min = "-9223372036854775808";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"63 -1", "a must be at most 62, not 63"},
      {"9223372036854775807 " + min, "a must be at most 62, not 9223372036854775807"},
      {"-1 -1", "a must be 0 or more, not -1"},
      {min + " -5", "a must be 0 or more, not " + min},
  };
  for (const std::string& program : {chainfull, chainmix}) {
    for (const auto& [input, error] : cases)
      refuses(program, input, named(program) + ": " + error + "\n");
  }
}

// The other side of a <= 62: the walk of a = 62 starts, and is still under way, silent,
// when it is stopped a moment later.
TEST(ChainFrontEnd, AtA62TheWalkRuns) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      {chainfull, "62 1"}, {chainfull, "62 2"}, {chainmix, "62 2"}, {chainmix, "62 3"}};
  for (const auto& [program, input] : runs) {
    SCOPED_TRACE(testing::Message() << program << " <<< '" << input << "'");
    const Result r = run(program, input, Launch{.seconds = 0.5, .stop = true});
    EXPECT_TRUE(r.stopped) << "status " << r.status << ", signal " << r.signal;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
