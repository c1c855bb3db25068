/*
 * Builds one sweep, ones_in_lanes, at widths 16, 32 and 64, and keeps in `ones` the one chosen()
 * takes from the table.
 */
#include "lanes.hpp"
#include "sweeps.hpp"

namespace chain {

std::int64_t ones_base(std::int64_t a, std::int64_t from, std::int64_t to) {
  return ones_in_lanes<16>(a, from, to);
}

#if defined(__x86_64__)
// Holds AVX2 instructions whatever the build's flags, so it may run only where the processor has
// them.
[[gnu::target("avx2")]] std::int64_t ones_avx2(std::int64_t a, std::int64_t from,
                                               std::int64_t to) {
  return ones_in_lanes<32>(a, from, to);
}

[[gnu::target("avx512f,avx512bw")]] std::int64_t ones_avx512(std::int64_t a,
                                                             std::int64_t from,
                                                             std::int64_t to) {
  return ones_in_lanes<64>(a, from, to);
}

const KernelTable ones_table = {{{ones_base, 5}, {ones_avx2, 5}, {ones_avx512, 5}}};
#else
// Three rows here too, so that every choice has a sweep to run.
const KernelTable ones_table = {{{ones_base, 5}, {ones_base, 5}, {ones_base, 5}}};
#endif
const Sweep ones = chosen(ones_table).sweep;

}  // namespace chain
