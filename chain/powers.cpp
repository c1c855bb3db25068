#include "sweeps.hpp"
#include "walk.hpp"

namespace chain {
namespace {

// f(c, 1) for the mixed walk: 1 for c = 0, else 2^c. c < 64 has at most six set bits, so
// binpow<7> makes at most six nested calls, binpow<6> down to binpow<1>, none of them to
// the recursive binpow<0>.
constexpr auto power = [](auto c) {
  return c == 0 ? std::int64_t{1} : binpow<7>(2, static_cast<std::int64_t>(c));
};

}  // namespace

std::int64_t powers_base(std::int64_t a, std::int64_t from, std::int64_t to) {
  return sweep<16>(2, a, from, to, power, add_mod);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::int64_t powers_avx2(std::int64_t a, std::int64_t from,
                                                 std::int64_t to) {
  return sweep<32>(2, a, from, to, power, add_mod);
}

const Sweep powers = has_avx2() ? powers_avx2 : powers_base;
#else
const Sweep powers = powers_base;
#endif

}  // namespace chain
