/*
 * Takes one request from start to exit code: main() sets the program name, then solve() reads a
 * and b, lets refuse() rule out pairs f() cannot answer, and runs f() between start_walk() and
 * end_walk().
 */
#include "front.hpp"

#include <iostream>
#include <string>

#include "error.hpp"
#include "input.hpp"
#include "output.hpp"
#include "progress.hpp"

namespace chain {

int solve(int argc) {
  if (!io::output_open()) return 1;
  io::Input in{argc > 1};
  const std::string example = std::string("echo 3 2 | ") + io::program_name;
  io::hint_arguments(in, "a and b", example.c_str());
  std::int64_t a = 0;
  std::int64_t b = 0;
  if (!io::read_integer(a, "a", in) || !io::read_integer(b, "b", in)) return 1;
  if (const char* why = refuse(a, b)) {
    // The reason's first letter picks the number to quote: for a = 63, "a must be at most 62"
    // gains ", not 63".
    const std::int64_t value = why[0] == 'a' ? a : b;
    return io::fail(why + (", not " + std::to_string(value)));
  }
  start_walk(a, b);
  const std::int64_t r = f(a, b);
  end_walk();
  return io::write_line(r) ? 0 : 1;
}

}  // namespace chain

int main(int argc, char**) {
  io::set_program_name(chain::program);
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  return chain::solve(argc);
}
