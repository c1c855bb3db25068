// The count of the values a walk visits, in process: once f has returned, the count
// must be exactly the number of values that walk visits, both when standard error is
// not a terminal and when it is one, where the walk looks at the clock every so often.
// Built once with chainfull's counter (COUNTER_LOW 1) and once with chainmix's (2).

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "front.hpp"
#include "progress.hpp"

namespace {

using namespace chain;

// The last level this counter walks: 1 for chainfull, 2 for chainmix.
constexpr std::int64_t last_b = COUNTER_LOW;

// Walks of a few hundredths of a second, as a and the levels walked above the last:
// small levels counted value by value, levels in lanes of each width, a last level of
// 2^21 values, in two pieces of whole_level(), and a long chain, its million levels far
// more than the clock's step.
const std::vector<std::pair<std::int64_t, std::int64_t>> shapes = {
    {1, 1},  {2, 7},  {3, 2},  {4, 3},  {6, 3},       {9, 2},
    {12, 3}, {16, 1}, {17, 1}, {21, 1}, {1, 1000000},
};

// Checks that after each walk the count is exactly the values visited, also for inputs
// that walk nothing: a or b 0, and b = 1 for chainmix.
void expect_counts() {
  std::vector<std::pair<std::int64_t, std::int64_t>> inputs = {
      {0, 5}, {5, 0}, {7, last_b - 1}};
  for (const auto& [a, levels] : shapes) inputs.emplace_back(a, levels + last_b - 1);
  for (const auto& [a, b] : inputs) {
    start_walk(a, b);
    f(a, b);
    EXPECT_EQ(std::optional(visited()), visits(a, b, last_b))
        << "a = " << a << ", b = " << b;
    end_walk();
  }
}

TEST(Count, EndsAtTheValuesVisitedOffATerminal) {
  expect_counts();
}

TEST(Count, EndsAtTheValuesVisitedOnATerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int kept = dup(STDERR_FILENO);
  ASSERT_EQ(dup2(slave, STDERR_FILENO), STDERR_FILENO);
  ASSERT_TRUE(isatty(STDERR_FILENO));
  expect_counts();
  dup2(kept, STDERR_FILENO);
  for (const int fd : {kept, slave, master}) close(fd);
}

}  // namespace
