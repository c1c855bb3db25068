#include "front.hpp"

#include <iostream>

#include "../common/input.hpp"

int solve() {
  std::int64_t a = 0;
  std::int64_t b = 0;
  if (!get(a, "a", name) || !get(b, "b", name)) return 1;
  if (const char* why = refuse(a, b)) return fail(name, why);
  std::cout << f(a, b) << '\n' << std::flush;
  return std::cout ? 0 : fail(name, "cannot write the answer");
}

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  return solve();
}
