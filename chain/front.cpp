#include "front.hpp"

#include <iostream>

#include "../common/input.hpp"
#include "../common/output.hpp"

namespace chain {

int solve() {
  std::int64_t a = 0;
  std::int64_t b = 0;
  if (!io::read_integer(a, "a", program) || !io::read_integer(b, "b", program)) return 1;
  if (const char* why = refuse(a, b)) return io::print_error(program, why);
  return io::write_line(program, f(a, b)) ? 0 : 1;
}

}  // namespace chain

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  return chain::solve();
}
