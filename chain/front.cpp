#include "front.hpp"

#include <iostream>

namespace {

// Reads the next integer from standard input as operator>> does; returns why it could
// not (the stream stores the nearest limit on overflow and 0 otherwise), or nullptr.
const char* get(std::int64_t& v) {
  if (std::cin >> v) return nullptr;
  if (v != 0) return "is out of the 64-bit range";
  return std::cin.eof() ? "is missing" : "is not an integer";
}

// Writes "name: what" as one line on standard error; returns the failing exit status.
int fail(const char* what, const char* why = "") {
  std::cerr << name << ": " << what << why << '\n';
  return 1;
}

}  // namespace

int solve() {
  std::int64_t a = 0;
  std::int64_t b = 0;
  if (const char* why = get(a)) return fail("a ", why);
  if (const char* why = get(b)) return fail("b ", why);
  if (const char* why = refuse(a, b)) return fail(why);
  std::cout << f(a, b) << '\n' << std::flush;
  return std::cout ? 0 : fail("cannot write the answer");
}

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  return solve();
}
