// sweeps RUNS A...: times chainfull's sweeps of ones in this process, each path that
// this processor runs, on the whole level of each A in turn, RUNS times, so that a
// noisy machine slows them alike; each time is that of enough sweeps to last 20 ms or
// more. Prints one line per path and A: "path a median_ns_per_value result". Built
// against today's sweeps, and by bench/run against those of an older revision, whose
// sweeps have the same signature (SWEEPS_AVX512 tells whether it has an AVX-512 one).

#include "sweeps.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A sweep to time on one level: its name and inputs, the sweeps per timing, the last
// result, and the times per value.
struct Timing {
  std::string path;
  chain::Sweep sweep;
  std::int64_t a, calls = 1, result = 0;
  std::vector<double> seconds;
};

// The time of t.calls sweeps of the whole level of t.a, in seconds.
double time_calls(Timing& t) {
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t k = 0; k < t.calls; ++k)
    t.result = t.sweep(t.a, 0, std::int64_t{1} << t.a);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sweeps RUNS A...\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  std::vector<std::pair<std::string, chain::Sweep>> paths = {
      {"ones_base", chain::ones_base}};
#if defined(__x86_64__)
  if (chain::has_avx2()) paths.emplace_back("ones_avx2", chain::ones_avx2);
#if SWEEPS_AVX512
  if (chain::has_avx512()) paths.emplace_back("ones_avx512", chain::ones_avx512);
#endif
#endif
  std::vector<Timing> timings;
  for (int k = 2; k < argc; ++k) {
    for (const auto& [path, sweep] : paths)
      timings.push_back({path, sweep, std::atoll(argv[k]), 1, 0, {}});
  }
  for (Timing& t : timings) {
    while (time_calls(t) < 0.02) t.calls *= 2;
  }
  for (int r = 0; r < runs; ++r) {
    for (Timing& t : timings) {
      const double values =
          static_cast<double>(t.calls) * static_cast<double>(1LL << t.a);
      t.seconds.push_back(time_calls(t) / values);
    }
  }
  for (Timing& t : timings) {
    std::sort(t.seconds.begin(), t.seconds.end());
    std::printf("%s %lld %.4f %lld\n", t.path.c_str(), static_cast<long long>(t.a),
                t.seconds[t.seconds.size() / 2] * 1e9, static_cast<long long>(t.result));
  }
}
