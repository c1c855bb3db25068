#include "front.hpp"

#include <iostream>

#include "input.hpp"
#include "output.hpp"
#include "progress.hpp"

namespace chain {

int solve(int argc) {
  if (!io::output_open(program)) return 1;
  io::hint_arguments(argc, program, "a and b");
  std::int64_t a = 0;
  std::int64_t b = 0;
  if (!io::read_integer(a, "a", program) || !io::read_integer(b, "b", program)) return 1;
  if (const char* why = refuse(a, b)) return io::print_error(program, why);
  start_walk(program, a, b);
  const std::int64_t r = f(a, b);
  end_walk();
  return io::write_line(program, r) ? 0 : 1;
}

}  // namespace chain

int main(int argc, char**) {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  return chain::solve(argc);
}
