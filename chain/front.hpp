#pragma once

// What each chain program's counter gives the front end (front.cpp), and the refusal of
// the inputs that a walk cannot count.

#include <cstdint>

namespace chain {

// The answer, in 0 .. mod - 1, to every (a, b) that refuse() lets through: the chain
// count mod `mod` in chainfull and chainmix; in chainone 2^a mod `mod` for b = 1 and 0
// for every other b, even b = 0, where the count is 1.
std::int64_t f(std::int64_t a, std::int64_t b);

// Why f cannot answer (a, b), or nullptr; the reason starts with the name of the number
// it is about, whose value the front end adds.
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

}  // namespace chain
