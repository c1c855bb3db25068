// The walks of chainfull and chainmix value by value: their trace builds write every
// value they visit, with the level and the count of set bits they used, and the trace
// must be that of the recursion as defined, in its order, computed here.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "expect.hpp"
#include "oracle.hpp"
#include "run.hpp"

namespace {

// The number of set bits of i by clearing the lowest one until none is left: a method
// of its own, apart from the walk's bit tests.
std::int64_t ones_in(std::int64_t i) {
  std::int64_t c = 0;
  for (auto v = static_cast<std::uint64_t>(i); v != 0; v &= v - 1) ++c;
  return c;
}

// f(a, b) mod 1000000007 by the recursion as defined, appending "b i c" to trace for
// every value visited in the order visited; mixed closes b = 1 with 2^a.
std::int64_t walk(std::int64_t a, std::int64_t b, bool mixed, std::string& trace) {
  if (b == 0 || a == 0) return 1;
  if (mixed && b == 1) return power(2, a);
  std::int64_t s = 0;
  for (std::int64_t i = 0; i < std::int64_t{1} << a; ++i) {
    const std::int64_t c = ones_in(i);
    trace += std::to_string(b) + " " + std::to_string(i) + " " + std::to_string(c) + "\n";
    s = (s + walk(c, b - 1, mixed, trace)) % 1000000007;
  }
  return s;
}

// Where two traces first part: the line number and both lines, or "" when equal.
std::string first_difference(const std::string& got, const std::string& want) {
  std::istringstream g(got), w(want);
  std::string x, y;
  for (long line = 1;; ++line) {
    const bool more_got = static_cast<bool>(std::getline(g, x));
    const bool more_want = static_cast<bool>(std::getline(w, y));
    if (!more_got && !more_want) return "";
    if (!more_got || !more_want || x != y) {
      return "line " + std::to_string(line) + ": '" + (more_got ? x : "(end)") +
             "', the recursion visits '" + (more_want ? y : "(end)") + "'";
    }
  }
}

// Checks that program (a trace build) prints the count of input and traces exactly the
// recursion's walk, and that the release build prints the same count with no trace.
void expect_trace(const std::string& traced, const std::string& release, bool mixed,
                  std::int64_t a, std::int64_t b) {
  const std::string input = std::to_string(a) + " " + std::to_string(b);
  SCOPED_TRACE(named(traced) + " <<< '" + input + "'");
  std::string want;
  const std::string answer = std::to_string(walk(a, b, mixed, want)) + "\n";
  const Result r = run(traced, input, Launch{.seconds = 60});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, answer);
  EXPECT_EQ(first_difference(r.err, want), "");
  answers(release, input, answer);
}

// Small walks in every shape: levels counted value by value in the code of each a <= 4,
// levels counted in blocks from a = 5, a whole level just over and just under a block,
// both sides of the edge of an 8-bit piece (a = 8, 9) and of a 16-bit chunk (a = 16,
// 17), long chains at a = 1, 2 and 3, and the last value of every level carrying on
// below.
const std::vector<std::pair<std::int64_t, std::int64_t>> shapes = {
    {1, 1}, {1, 2}, {1, 9}, {2, 1}, {2, 7}, {3, 2},  {3, 3},
    {3, 8}, {4, 1}, {4, 3}, {5, 1}, {5, 2}, {5, 3},  {6, 3},
    {7, 2}, {8, 1}, {8, 2}, {9, 1}, {9, 2}, {16, 1}, {17, 1},
};

TEST(Trace, ChainfullWalksAsTheRecursionDoes) {
  for (const auto& [a, b] : shapes) expect_trace(chainfull_trace, chainfull, false, a, b);
}

TEST(Trace, ChainmixWalksAsTheRecursionDoes) {
  for (const auto& [a, b] : shapes)
    expect_trace(chainmix_trace, chainmix, true, a, b + 1);
}

// Inputs that walk nothing leave no trace: a or b is 0, or chainmix closes b = 1.
TEST(Trace, NoWalkNoTrace) {
  for (const std::string input : {"0 5", "5 0", "0 0"}) {
    answers(chainfull_trace, input, "1\n");
    answers(chainmix_trace, input, "1\n");
  }
  answers(chainmix_trace, "5 1", "32\n");
}

}  // namespace
