#pragma once

// The walk's whole last level, counted in vector lanes, built for the baseline
// instruction set and, on x86-64, for AVX2 and for AVX-512, with the widest that this
// processor runs chosen once at start-up, here (chosen_isa). chainfull links the sweep of
// ones (ones.cpp), chainmix the sweep of powers (powers.cpp).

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

// The instruction sets that the sweeps are built for, narrowest first.
enum class Isa { base, avx2, avx512 };

// What a processor, with its operating system, gives the sweeps: each flag is set where
// CPUID has the feature and, for AVX and above, the operating system saves its registers.
struct Features {
  bool avx = false;
  bool avx2 = false;
  bool avx512f = false;
  bool avx512bw = false;
};

// Whether a processor with the features cpu runs the sweeps built for isa: the AVX2 ones
// need AVX2 (AVX alone lacks its 256-bit integer instructions), the AVX-512 ones F and
// BW, and AVX2 too, for the short ranges that they leave to the AVX2 sweeps.
constexpr bool runs(Features cpu, Isa isa) {
  switch (isa) {
    case Isa::base:
      return true;
    case Isa::avx2:
      return cpu.avx2;
    case Isa::avx512:
      return cpu.avx2 && cpu.avx512f && cpu.avx512bw;
  }
  return false;
}

// The widest instruction set, up to widest, whose sweeps a processor with the features
// cpu runs.
constexpr Isa choose(Features cpu, Isa widest) {
  if (widest >= Isa::avx512 && runs(cpu, Isa::avx512)) return Isa::avx512;
  if (widest >= Isa::avx2 && runs(cpu, Isa::avx2)) return Isa::avx2;
  return Isa::base;
}

// Of the sweeps base, avx2 and avx512, the one built for isa.
constexpr Sweep built_for(Isa isa, Sweep base, Sweep avx2, Sweep avx512) {
  return isa == Isa::avx512 ? avx512 : isa == Isa::avx2 ? avx2 : base;
}

// The widest instruction set the programs may choose: the build's CHAIN_PATH, which
// pins them to one path for measuring, or AVX-512.
#if defined(CHAIN_WIDEST_ISA)
inline constexpr Isa widest_isa = Isa::CHAIN_WIDEST_ISA;
#else
inline constexpr Isa widest_isa = Isa::avx512;
#endif

// The features of this processor as the compiler's runtime sees them, which reads CPUID
// and, with xgetbv, the registers that the operating system saves. None off x86-64.
inline Features this_processor() {
  Features cpu;
#if defined(__x86_64__)
  __builtin_cpu_init();
  cpu.avx = __builtin_cpu_supports("avx");
  cpu.avx2 = __builtin_cpu_supports("avx2");
  cpu.avx512f = __builtin_cpu_supports("avx512f");
  cpu.avx512bw = __builtin_cpu_supports("avx512bw");
#endif
  return cpu;
}

// Whether this processor runs the AVX2 sweeps, and the AVX-512 ones: never off x86-64.
inline bool has_avx2() {
  return runs(this_processor(), Isa::avx2);
}
inline bool has_avx512() {
  return runs(this_processor(), Isa::avx512);
}

// The instruction set whose sweeps the programs use: the widest this processor runs, up
// to widest_isa. Every choice of a sweep is made by it.
inline Isa chosen_isa() {
  return choose(this_processor(), widest_isa);
}

// The sweeps of chosen_isa().
extern const Sweep ones;
extern const Sweep powers;

// The smallest a whose whole level chainmix sums with `powers`, the levels of smaller
// a being summed value by value: 3 where `powers` runs in AVX-512 lanes, which sum the
// whole levels of a = 3, 4 and 5 in lanes too, 5 elsewhere.
extern const std::int64_t powers_from;

}  // namespace chain
