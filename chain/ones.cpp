#include "sweeps.hpp"
#include "walk.hpp"

namespace chain {
namespace {

// f(c, 0) = 1, whatever the count c.
constexpr auto one = [](auto) { return std::int64_t{1}; };

}  // namespace

std::int64_t ones_base(std::int64_t a, std::int64_t from, std::int64_t to) {
  return sweep<16>(1, a, from, to, one, add_mod_rarely);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::int64_t ones_avx2(std::int64_t a, std::int64_t from,
                                               std::int64_t to) {
  return sweep<32>(1, a, from, to, one, add_mod_rarely);
}

const Sweep ones = has_avx2() ? ones_avx2 : ones_base;
#else
const Sweep ones = ones_base;
#endif

}  // namespace chain
