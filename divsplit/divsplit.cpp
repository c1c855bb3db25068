// divsplit: reads n and k and splits n greedily into factors none larger than k, dividing
// at every step by the largest divisor of what is left that is at most k. Prints the
// number of factors and then the factors, or -1 when a step finds no divisor from 2 to k.

#include <cstdint>
#include <string>
#include <vector>

#include "../common/input.hpp"
#include "../common/output.hpp"

namespace {

const char program[] = "divsplit";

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

// The factors in order, each followed by one space.
std::string listed(const std::vector<std::int32_t>& factors) {
  std::string line;
  for (const std::int32_t d : factors) line += std::to_string(d) + ' ';
  return line;
}

}  // namespace

int main(int argc, char**) {
  if (!io::output_open(program)) return 1;
  io::hint_arguments(argc, program, "n and k");
  std::int32_t n = 0;
  std::int32_t k = 0;
  if (!io::read_integer(n, "n", program) || !io::read_integer(k, "k", program)) return 1;
  std::vector<std::int32_t> factors;
  if (!split(n, k, factors)) return io::write_line(program, -1) ? 0 : 1;
  const bool written =
      io::write_line(program, factors.size()) && io::write_line(program, listed(factors));
  return written ? 0 : 1;
}
