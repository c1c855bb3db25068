// The sweeps of the last levels, built to trace, run in process for every instruction
// set that this processor has: each must write every value it visits, at its level
// (1 for the ones of chainfull, 2 for the powers of chainmix), with its count of set
// bits, in increasing order.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sweeps.hpp"

namespace {

using namespace chain;

// What sweep(a, from, to) writes on standard error.
std::string trace_of(Sweep sweep, std::int64_t a, std::int64_t from, std::int64_t to) {
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  const int kept = dup(STDERR_FILENO);
  dup2(fileno(file), STDERR_FILENO);
  sweep(a, from, to);
  std::fflush(stderr);
  dup2(kept, STDERR_FILENO);
  close(kept);
  std::string text;
  std::rewind(file);
  for (int ch = std::fgetc(file); ch != EOF; ch = std::fgetc(file))
    text += static_cast<char>(ch);
  std::fclose(file);
  return text;
}

// The trace of the values from <= i < to at `level`, each with its set bits counted by
// clearing the lowest until none is left.
std::string expected(std::int64_t level, std::int64_t from, std::int64_t to) {
  std::string text;
  for (std::int64_t i = from; i < to; ++i) {
    int c = 0;
    for (auto v = static_cast<std::uint64_t>(i); v != 0; v &= v - 1) ++c;
    text +=
        std::to_string(level) + " " + std::to_string(i) + " " + std::to_string(c) + "\n";
  }
  return text;
}

TEST(SweepTrace, EveryPathTracesEveryValueAtItsLevelInOrder) {
  struct Path {
    const char* name;
    Sweep sweep;
    std::int64_t level;
    bool runs;
  };
  const std::vector<Path> paths = {
    {"ones_base", ones_base, 1, true},
    {"powers_base", powers_base, 2, true},
#if defined(__x86_64__)
    {"ones_avx2", ones_avx2, 1, has_avx2()},
    {"ones_avx512", ones_avx512, 1, has_avx512()},
    {"powers_avx2", powers_avx2, 2, has_avx2()},
    {"powers_avx512", powers_avx512, 2, has_avx512()},
#endif
  };
  // Whole small levels, and stretches that start and end inside blocks of every width,
  // in one piece and in several.
  const std::vector<std::vector<std::int64_t>> ranges = {
      {3, 0, 8}, {4, 0, 16}, {7, 0, 128}, {9, 5, 300}, {17, 1000, 1100}, {40, 77, 211}};
  std::string lacking;
  for (const Path& p : paths) {
    if (!p.runs) {
      lacking += std::string(" ") + p.name;
      continue;
    }
    for (const auto& r : ranges) {
      EXPECT_EQ(trace_of(p.sweep, r[0], r[1], r[2]), expected(p.level, r[1], r[2]))
          << p.name << ", a = " << r[0] << ", from " << r[1] << " to " << r[2];
    }
  }
  if (!lacking.empty()) GTEST_SKIP() << "not run on this processor:" << lacking;
}

}  // namespace
