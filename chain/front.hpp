#pragma once

#include <cstdint>

namespace chain {

// Supplied by the program's entry unit: its name, which main makes the program's name.
extern const char program[];

// Supplied by the program's counter: the answer to each (a, b) that refuse() lets
// through: the chain count mod `mod`; in chainone 2^a mod `mod` for b = 1, else 0.
std::int64_t f(std::int64_t a, std::int64_t b);

// Supplied by the program's counter: why f cannot answer (a, b), or nullptr; the reason
// starts with the name of the number it is about, whose value solve() adds.
const char* refuse(std::int64_t a, std::int64_t b);

// Why the walk cannot count (a, b), or nullptr when it can: unless a or b is 0 (the count
// is then 1), 2^a must be a positive int64 and b must reach 0 by counting down.
constexpr const char* unwalkable(std::int64_t a, std::int64_t b) {
  if (a == 0 || b == 0) return nullptr;
  if (a < 0) return "a must be 0 or more";
  if (a > 62) return "a must be at most 62";
  if (b < 0) return "b must be 0 or more";
  return nullptr;
}

// Reads a and b and writes f(a, b) on a line, for a program given argc - 1 arguments;
// returns 0, or 1 after one error line and, unless writing the answer failed, no output;
// a closed standard output is refused before reading.
int solve(int argc);

}  // namespace chain
