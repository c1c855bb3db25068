#include "front.hpp"

#include <iostream>

#include "../common/input.hpp"
#include "progress.hpp"

namespace chain {

int solve() {
  std::int64_t a = 0;
  std::int64_t b = 0;
  if (!io::read_integer(a, "a", program) || !io::read_integer(b, "b", program)) return 1;
  if (const char* why = refuse(a, b)) return io::print_error(program, why);
  start_walk(program, a, b);
  const std::int64_t r = f(a, b);
  end_walk();
  std::cout << r << '\n' << std::flush;
  return std::cout ? 0 : io::print_error(program, "cannot write the answer");
}

}  // namespace chain

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  return chain::solve();
}
