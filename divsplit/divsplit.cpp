// divsplit: reads n and k and splits n greedily into factors none larger than k, dividing
// at every step by the largest divisor of what is left that is at most k. Prints the
// number of factors and then the factors, or -1 when a step finds no divisor from 2 to k.

#include <cstdint>
#include <vector>

#include "error.hpp"
#include "input.hpp"
#include "output.hpp"
#include "split.hpp"

int main(int argc, char**) {
  io::set_program_name("divsplit");
  if (!io::output_open()) return 1;
  io::Input in{argc > 1};
  io::hint_arguments(in, "n and k", "echo 60 7 | divsplit");
  std::int32_t n = 0;
  std::int32_t k = 0;
  if (!io::read_integer(n, "n", in) || !io::read_integer(k, "k", in)) return 1;
  std::vector<std::int32_t> factors;
  if (!divs::split(n, k, factors)) return io::write_line(-1) ? 0 : 1;
  const bool written =
      io::write_line(factors.size()) && io::write_line(divs::listed(factors));
  return written ? 0 : 1;
}
