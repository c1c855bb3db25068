// walks RUNS A B...: times the walk f(A, B) of the counter it is built with (full.cpp for
// walkfull, mixed.cpp for walkmix) in this process, free of a process's start-up, for
// each pair A B in turn, RUNS times, so that a noisy machine slows them alike; each time
// is that of enough calls to last 20 ms or more, and each round of them also measures the
// core clock (clock.hpp). Prints one line per pair, in the order given:
// "median_seconds_per_call result median_cycles_per_call", a call's cycles being its time
// by the clock of its round.

#include <algorithm>
#include <chrono>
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

// The time of p.calls calls of f(p.a, p.b), in seconds; the last result kept in p.
double time_calls(Pair& p) {
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t k = 0; k < p.calls; ++k) p.result = chain::f(p.a, p.b);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
  for (Pair& p : pairs) {
    while (time_calls(p) < 0.02) p.calls *= 2;
  }
  for (int r = 0; r < runs; ++r) {
    const double clock = bench::core_clock();
    for (Pair& p : pairs) {
      p.seconds.push_back(time_calls(p) / static_cast<double>(p.calls));
      p.cycles.push_back(p.seconds.back() * clock);
    }
  }
  for (Pair& p : pairs) {
    std::sort(p.seconds.begin(), p.seconds.end());
    std::sort(p.cycles.begin(), p.cycles.end());
    std::printf("%.9f %lld %.0f\n", p.seconds[p.seconds.size() / 2],
                static_cast<long long>(p.result), p.cycles[p.cycles.size() / 2]);
  }
}
