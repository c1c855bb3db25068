#pragma once

// The walk's whole last level, counted in vector lanes, built for the baseline
// instruction set and, on x86-64, for AVX2 and for AVX-512, with the fastest that this
// processor runs chosen once at start-up. chainfull links the sweep of ones (ones.cpp),
// chainmix the sweep of powers (powers.cpp).

#include <cstdint>

namespace chain {

// The sum over from <= i < to of one term per value, in increasing i and reduced after
// every addition, with the set bits of every value counted in its 8-bit pieces, for
// 0 <= a <= 62 and 0 <= from <= to <= 2^a; result in 0 .. mod - 1.
using Sweep = std::int64_t (*)(std::int64_t a, std::int64_t from, std::int64_t to);

// The terms of chainfull's last level, level 1: f(c, 0) = 1 for every value, its count c
// computed all the same. Over the whole range 0 .. 2^a - 1 the sum is f(a, 1).
std::int64_t ones_base(std::int64_t a, std::int64_t from, std::int64_t to);

// The terms of chainmix's last walked level, level 2: f(c, 1), which is 1 for c = 0 and
// 2^c by binpow otherwise. Over the whole range 0 .. 2^a - 1 the sum is f(a, 2).
std::int64_t powers_base(std::int64_t a, std::int64_t from, std::int64_t to);

#if defined(__x86_64__)
std::int64_t ones_avx2(std::int64_t a, std::int64_t from, std::int64_t to);
std::int64_t ones_avx512(std::int64_t a, std::int64_t from, std::int64_t to);
std::int64_t powers_avx2(std::int64_t a, std::int64_t from, std::int64_t to);
// powers_base() with each value's power in a 64-bit lane of its own, for AVX-512.
std::int64_t powers_avx512(std::int64_t a, std::int64_t from, std::int64_t to);
#endif

// Whether this processor runs the AVX2 sweeps: never off x86-64.
inline bool has_avx2() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Whether this processor runs the AVX-512 sweeps, which need AVX-512F and AVX-512BW and
// an operating system that saves the zmm and mask registers: the runtime's test of the
// features reads both, the second with xgetbv. Never off x86-64.
inline bool has_avx512() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
  return false;
#endif
}

// The sweeps of the widest instruction set of has_avx512(), has_avx2() and the baseline
// that this processor runs.
extern const Sweep ones;
extern const Sweep powers;

// The smallest a whose whole level chainmix sums with `powers`, the levels of smaller
// a being summed value by value: 3 where `powers` runs in AVX-512 lanes, which sum the
// whole levels of a = 3, 4 and 5 in lanes too, 5 elsewhere.
extern const std::int64_t powers_from;

}  // namespace chain
