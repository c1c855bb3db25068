// triprod: reads n and prints the product n * (n + 1) * (n + 2), exactly for every 32-bit
// n.

#include <cstdint>

#include "error.hpp"
#include "input.hpp"
#include "output.hpp"
#include "product.hpp"

int main(int argc, char**) {
  io::set_program_name("triprod");
  if (!io::output_open()) return 1;
  io::Input in{argc > 1};
  io::hint_arguments(in, "n", "echo 5 | triprod");
  std::int32_t n = 0;
  if (!io::read_integer(n, "n", in)) return 1;
  return io::write_line(tri::answer(n)) ? 0 : 1;
}
