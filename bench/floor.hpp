#pragma once

// The floor of a walk: the cycles a visited value that this machine's units allow for the
// operations the walk's rules require, no more. A value's bits are each tested alone (a
// shift, a mask, an add), in byte lanes of 64-byte vectors from a = 5 up and in 4-bit
// fields of one word below; every term is added, reduced, once; every power step is a
// Montgomery product of 8 lanes; every value with 0 < c < a of a level above the last
// has the walk of (c, b - 1), through a call where the walk makes one; and a level's sum
// joins the walk's sum by one serial reduced addition. Each unit's cost is its measured
// throughput, but that serial one's, which is its latency: so the floor overlaps
// everything it can.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace floors {

// This machine's units, in core cycles: the throughput (tp) of each as a stream of
// independent ones, and the latency (lat) of one that waits for the one before.
struct Units {
  double bit_tp;     // a bit of 64 byte lanes tested: shift, mask and add, zmm
  double add32_tp;   // a reduced addition of 16 lanes of 32 bits: add, subtract, minimum
  double add64_tp;   // the same on 8 lanes of 64 bits
  double mont_tp;    // a Montgomery product of 8 lanes of 64 bits
  double mul_tp;     // a Montgomery product of two words
  double field_tp;   // a bit of 16 fields of one word tested: shift, mask and add
  double scalar_tp;  // a reduced addition of two words: add, compare and branch
  double scalar_lat;
  double call;  // a call of a function and its return, well predicted
};

// C(n, k) for 0 <= k <= n <= 62, exactly in a double.
inline double binomial(int n, int k) {
  double c = 1;
  for (int j = 1; j <= k; ++j) c = c * (n - k + j) / j;
  return std::round(c);
}

// The cycles of testing every bit of the 2^a values of a level, a >= 1.
inline double bit_tests(const Units& u, int a) {
  if (a <= 4) return a * u.field_tp;
  return std::ceil(std::ldexp(1.0, a) / 64) * a * u.bit_tp;
}

// The cycles of chainfull's last level at a >= 1: its bits, a term of 1 a value added
// in a lane of its own (16 values a vector), and the 16 lanes folded (4 halvings); a
// level of a <= 4 adds its terms in words.
inline double ones_level(const Units& u, int a) {
  const double n = std::ldexp(1.0, a);
  if (a <= 4) return bit_tests(u, a) + n * u.scalar_tp;
  return bit_tests(u, a) + (std::ceil(n / 16) + 4) * u.add32_tp;
}

// The Montgomery products of the power 2^e of each lane of a vector whose largest
// exponent is e: a square for each bit of e but the lowest, a product for each bit.
inline double products(int e) {
  const auto bits = static_cast<int>(std::bit_width(static_cast<unsigned>(e)));
  return bits == 0 ? 0 : 2 * bits - 1;
}

// The cycles of chainmix's last walked level at a >= 1: its bits, then its powers,
// the cheaper of two ways. In vectors of 8 consecutive values, each as many power steps
// as its largest count needs (the counts of values 8r .. 8r + 7 are those of r plus
// 0 .. 3), the powers added in their lanes and the 8 lanes folded (3 halvings); or value
// by value, binpow's own products (a square for each bit of c but the lowest, a product
// for each set bit) and a reduced addition each, which is cheaper for a <= 2 alone.
inline double powers_level(const Units& u, int a) {
  double steps = 0;
  if (a < 3) {
    steps = products(a);
  } else {
    for (int h = 0; h <= a - 3; ++h) steps += binomial(a - 3, h) * products(h + 3);
  }
  const double n = std::ldexp(1.0, a);
  const double lanes = steps * u.mont_tp + (std::ceil(n / 8) + 3) * u.add64_tp;
  double scalar_products = 0;
  for (int c = 1; c <= a; ++c) {
    const auto e = static_cast<unsigned>(c);
    scalar_products +=
        binomial(a, c) * (static_cast<int>(std::bit_width(e)) - 1 + std::popcount(e));
  }
  const double words = scalar_products * u.mul_tp + n * u.scalar_tp;
  return bit_tests(u, a) + std::min(lanes, words);
}

// The floor of one walk: the values it visits and its cycles at this floor.
struct Floor {
  double values = 0, cycles = 0;
};

// Whether a value of count k, 0 < k < a, of level b at a calls the walk below it: not
// above the last level, whose last levels chainfull has in line and chainmix for k = 1,
// nor for k = 1 on the level above that at a <= 4, which walks (1, b - 1) in line.
inline bool called(std::int64_t b, std::int64_t last, int a, int k, bool mix) {
  if (b == last + 1) return mix && k >= 2;
  return !(b == last + 2 && a <= 4 && k == 1);
}

// The floor of f(a, b) walked by chainfull (mix false: last level b = 1, a term of 1 a
// value) or chainmix (mix true: last level b = 2, a power a value), for 1 <= a <= 62 and
// b at or above the last level. A level b' at a' of the walk tests its bits, adds its
// 2^a' - 1 terms, walks (c, b' - 1) for each of its C(a', c) values of count 0 < c < a',
// through a call where called(), and goes on at (a', b' - 1) for its last value; its sum
// then joins the walk's by the serial addition, which the level's own work overlaps.
inline Floor walk_floor(const Units& u, int a, std::int64_t b, bool mix) {
  const std::int64_t last = mix ? 2 : 1;
  std::vector<Floor> below(static_cast<std::size_t>(a) + 1);
  for (int c = 1; c <= a; ++c) {
    below[static_cast<std::size_t>(c)] = {std::ldexp(1.0, c),
                                          mix ? powers_level(u, c) : ones_level(u, c)};
  }
  std::vector<Floor> here(below.size());
  for (std::int64_t level = last + 1; level <= b; ++level) {
    for (int c = 1; c <= a; ++c) {
      const double n = std::ldexp(1.0, c);
      const double own = bit_tests(u, c) + (n - 1) * u.scalar_tp;
      Floor f{n, std::max(own, u.scalar_lat)};
      for (int k = 1; k < c; ++k) {
        const double m = binomial(c, k);
        f.values += m * below[static_cast<std::size_t>(k)].values;
        const double call = called(level, last, c, k, mix) ? u.call : 0;
        f.cycles += m * (call + below[static_cast<std::size_t>(k)].cycles);
      }
      f.values += below[static_cast<std::size_t>(c)].values;
      f.cycles += below[static_cast<std::size_t>(c)].cycles;
      here[static_cast<std::size_t>(c)] = f;
    }
    below.swap(here);
  }
  return below[static_cast<std::size_t>(a)];
}

}  // namespace floors
