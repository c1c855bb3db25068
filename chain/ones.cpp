#include "lanes.hpp"
#include "sweeps.hpp"

namespace chain {

std::int64_t ones_base(std::int64_t a, std::int64_t from, std::int64_t to) {
  return ones_in_lanes<16>(a, from, to);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::int64_t ones_avx2(std::int64_t a, std::int64_t from,
                                               std::int64_t to) {
  return ones_in_lanes<32>(a, from, to);
}

[[gnu::target("avx512f,avx512bw")]] std::int64_t ones_avx512(std::int64_t a,
                                                             std::int64_t from,
                                                             std::int64_t to) {
  return ones_in_lanes<64>(a, from, to);
}

const Sweep ones = built_for(chosen_isa(), ones_base, ones_avx2, ones_avx512);
#else
const Sweep ones = ones_base;
#endif

}  // namespace chain
