#include "sweeps.hpp"

#include "walk.hpp"

namespace chain {
namespace {

// f(c, 0) = 1, whatever the count c.
constexpr auto one = [](auto) { return std::int64_t{1}; };

// f(c, 1) for the mixed walk: 1 for c = 0, else 2^c. c < 64 has at most six set bits,
// so binpow<6> nests at most seven calls, none of them in the recursive instantiation,
// and the compiler is free to inline them all.
constexpr auto power = [](auto c) {
  return c == 0 ? std::int64_t{1} : binpow<6>(2, static_cast<std::int64_t>(c));
};

}  // namespace

std::int64_t ones_base(int lane, std::int64_t a, std::int64_t from, std::int64_t to) {
  return sweep<16>(lane, a, from, to, one, add_mod_rarely);
}

std::int64_t powers_base(int lane, std::int64_t a, std::int64_t from, std::int64_t to) {
  return sweep<16>(lane, a, from, to, power, add_mod);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::int64_t ones_avx2(int lane, std::int64_t a,
                                               std::int64_t from, std::int64_t to) {
  return sweep<32>(lane, a, from, to, one, add_mod_rarely);
}

[[gnu::target("avx2")]] std::int64_t powers_avx2(int lane, std::int64_t a,
                                                 std::int64_t from, std::int64_t to) {
  return sweep<32>(lane, a, from, to, power, add_mod);
}

bool avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

const Sweep ones = avx2() ? ones_avx2 : ones_base;
const Sweep powers = avx2() ? powers_avx2 : powers_base;
#else
bool avx2() {
  return false;
}

const Sweep ones = ones_base;
const Sweep powers = powers_base;
#endif

}  // namespace chain
