// triprod: reads n and prints the product n * (n + 1) * (n + 2), exactly for every 32-bit
// n.

#include <cstdint>
#include <iostream>

#include "../common/input.hpp"
#include "product.hpp"

namespace {

const char program[] = "triprod";

}  // namespace

int main() {
  std::int32_t n = 0;
  if (!io::read_integer(n, "n", program)) return 1;
  std::cout << tri::answer(n) << std::endl;
  return std::cout ? 0 : io::print_error(program, "cannot write the answer");
}
