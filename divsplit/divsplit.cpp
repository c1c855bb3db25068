// divsplit: reads n and k and splits n greedily into factors none larger than k, dividing
// at every step by the largest divisor of what is left that is at most k. Prints the
// number of factors and then the factors, or -1 when a step finds no divisor from 2 to k.

#include <cstdint>
#include <iostream>
#include <vector>

namespace {

// Reads the next integer from standard input as operator>> does; returns why it could
// not (the stream stores the nearest limit on overflow and 0 otherwise), or nullptr.
const char* get(std::int32_t& v) {
  if (std::cin >> v) return nullptr;
  if (v != 0) return "is out of the 32-bit range";
  return std::cin.eof() ? "is missing" : "is not an integer";
}

// The largest divisor of n that is at most k, or -1 if there is none (k < 1 or n <= 0),
// for any int32 n and k. i * i is formed in 64 bits, so i stops at floor(sqrt(n)) <=
// 46340 and n / i never overflows since i >= 1.
std::int32_t largest(std::int32_t n, std::int32_t k) {
  std::int32_t best = -1;
  for (std::int32_t i = 1; std::int64_t{i} * i <= n; ++i) {
    if (n % i != 0) continue;
    const std::int32_t q = n / i;
    if (i <= k && i > best) best = i;
    if (q <= k && q > best) best = q;
  }
  return best;
}

// The greedy split of n into factors from 2 to k, in the order chosen; false when a step
// finds none. Every factor is at least 2, so there are at most 30 steps.
bool split(std::int32_t n, std::int32_t k, std::vector<std::int32_t>& out) {
  while (n != 1) {
    const std::int32_t d = largest(n, k);
    if (d < 2) return false;
    n /= d;
    out.push_back(d);
  }
  return true;
}

// Writes "divsplit: what" as one line on standard error; returns the failing exit status.
int fail(const char* what, const char* why = "") {
  std::cerr << "divsplit: " << what << why << '\n';
  return 1;
}

}  // namespace

int main() {
  std::int32_t n = 0;
  std::int32_t k = 0;
  if (const char* why = get(n)) return fail("n ", why);
  if (const char* why = get(k)) return fail("k ", why);
  std::vector<std::int32_t> factors;
  if (!split(n, k, factors)) {
    std::cout << -1 << std::endl;
  } else {
    std::cout << factors.size() << std::endl;
    for (const std::int32_t d : factors) std::cout << d << ' ';
    std::cout << std::endl;
  }
  return std::cout ? 0 : fail("cannot write the answer");
}
