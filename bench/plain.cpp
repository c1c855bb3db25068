// The plain form of the walk that the benchmark measures the programs against: the
// recursion exactly as defined, with the modulus in a mutable variable, a test of every
// bit, a % after every operation and one call per visited value. Built with -O2.
// PLAIN_MIX selects the mixed walk, which closes b = 1 with a modular power.

#include <cstdint>
#include <iostream>

std::int64_t mod = 1000000007;

std::int64_t binpow(std::int64_t a, std::int64_t b) {
  for (;;) {
    if (b == 0) return 1;
    if (b % 2 != 0) return a * binpow(a, b - 1) % mod;
    a = a * a % mod;
    b /= 2;
  }
}

std::int64_t f(std::int64_t a, std::int64_t b) {
  if (b == 0) return 1;
  if (a == 0) return 1;
#ifdef PLAIN_MIX
  if (b == 1) return binpow(2, a);
#endif
  const std::int64_t n = std::int64_t{1} << a;
  std::int64_t s = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t c = 0;
    for (std::int64_t j = 0; j < a; ++j) {
      if ((i >> j) & 1) ++c;
    }
    s = (s + f(c, b - 1)) % mod;
  }
  return s;
}

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::cin >> a >> b;
  std::cout << f(a, b) << std::endl;
}
