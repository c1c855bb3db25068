// The front end of chainfull, chainmix and chainone, built once for each with its name in
// CHAIN_PROGRAM: reads a and b, refuses what the program's counter cannot answer, and
// writes f(a, b) while the progress shows the walk.

#include "front.hpp"

#include <iostream>
#include <string>

#include "error.hpp"
#include "input.hpp"
#include "output.hpp"
#include "progress.hpp"

// Exits 0 after the answer, or 1 after one error line with nothing on standard output
// unless it was the answer's writing that failed; arguments are only counted, and a
// closed standard output is found before the input is read.
int main(int argc, char**) {
  io::set_program_name(CHAIN_PROGRAM);
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  if (!io::output_open()) return 1;
  io::Input in{argc > 1};
  io::hint_arguments(in, "a and b", "echo 3 2 | " CHAIN_PROGRAM);
  std::int64_t a = 0;
  std::int64_t b = 0;
  if (!io::read_integer(a, "a", in) || !io::read_integer(b, "b", in)) return 1;
  if (const char* why = chain::refuse(a, b)) {
    const std::int64_t value = why[0] == 'a' ? a : b;
    return io::fail(why + (", not " + std::to_string(value)));
  }
  chain::start_walk(a, b);
  const std::int64_t r = chain::f(a, b);
  chain::end_walk();
  return io::write_line(r) ? 0 : 1;
}
