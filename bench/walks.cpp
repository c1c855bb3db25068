// walks RUNS A B...: times the walk f(A, B) of the counter it is built with (full.cpp for
// walkfull, mixed.cpp for walkmix) in this process, free of a process's start-up, for
// each pair A B in turn, RUNS times, so that a noisy machine slows them alike; each time
// is that of enough calls to last 20 ms or more, whose cycles are counted too (clock.hpp:
// by the processor's counter, or by the core clock measured at the start of each round).
// Prints one line per pair, in the order given: "median_seconds_per_call result
// median_cycles_per_call".

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "clock.hpp"
#include "front.hpp"

namespace {

// A pair to time: its inputs, the calls per timing, the last result and the times per
// call.
struct Pair {
  std::int64_t a, b, calls = 1, result = 0;
  std::vector<double> seconds, cycles;
};

// What p.calls calls of f(p.a, p.b) took: seconds, and cycles as clock.hpp counts them
// (by the counter fd, or by the clock `clock` for fd = -1); the last result kept in p.
struct Taken {
  double seconds, cycles;
};
Taken time_calls(Pair& p, int fd, double clock) {
  const double start = bench::now();
  const double first = bench::cycles(fd, clock);
  for (std::int64_t k = 0; k < p.calls; ++k) p.result = chain::f(p.a, p.b);
  const double cycles = bench::cycles(fd, clock) - first;
  return {bench::now() - start, cycles};
}

}  // namespace

// The name that front.hpp asks of every program; the walks here write no error line.
const char chain::program[] = "walks";

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: walks RUNS A B [A B]...\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  std::vector<Pair> pairs;
  for (int k = 2; k + 1 < argc; k += 2)
    pairs.push_back({std::atoll(argv[k]), std::atoll(argv[k + 1]), 1, 0, {}, {}});
  const int fd = bench::open_cycles();
  for (Pair& p : pairs) {
    while (time_calls(p, fd, 0).seconds < 0.02) p.calls *= 2;
  }
  for (int r = 0; r < runs; ++r) {
    const double clock = fd >= 0 ? 0 : bench::core_clock();
    for (Pair& p : pairs) {
      const Taken t = time_calls(p, fd, clock);
      p.seconds.push_back(t.seconds / static_cast<double>(p.calls));
      p.cycles.push_back(t.cycles / static_cast<double>(p.calls));
    }
  }
  for (Pair& p : pairs) {
    std::sort(p.seconds.begin(), p.seconds.end());
    std::sort(p.cycles.begin(), p.cycles.end());
    std::printf("%.9f %lld %.0f\n", p.seconds[p.seconds.size() / 2],
                static_cast<long long>(p.result), p.cycles[p.cycles.size() / 2]);
  }
}
