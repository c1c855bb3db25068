#pragma once

// The kernels of the walk's last level, for the baseline, AVX2 and AVX-512: a table for
// each program (ones.cpp, powers.cpp), its row chosen once, here.

#include <array>
#include <cstddef>
#include <cstdint>

namespace chain {

// The sum of one term a value over from <= i < to, every value's bits counted and every
// addition reduced, for 0 <= a <= 62 and 0 <= from <= to <= 2^a; in 0 .. mod - 1.
using Sweep = std::int64_t (*)(std::int64_t a, std::int64_t from, std::int64_t to);

// The terms f(c, 0) = 1 of chainfull's last level; over 0 .. 2^a - 1, f(a, 1).
std::int64_t ones_base(std::int64_t a, std::int64_t from, std::int64_t to);
// The terms f(c, 1) = 2^c of chainmix's last level; over 0 .. 2^a - 1, f(a, 2).
std::int64_t powers_base(std::int64_t a, std::int64_t from, std::int64_t to);
#if defined(__x86_64__)
std::int64_t ones_avx2(std::int64_t a, std::int64_t from, std::int64_t to);
std::int64_t ones_avx512(std::int64_t a, std::int64_t from, std::int64_t to);
std::int64_t powers_avx2(std::int64_t a, std::int64_t from, std::int64_t to);
std::int64_t powers_avx512(std::int64_t a, std::int64_t from, std::int64_t to);
#endif

// The instruction sets that the sweeps are built for, narrowest first.
enum class Isa { base, avx2, avx512 };

// The features that CPUID shows and, for AVX and above, the operating system saves.
struct Features {
  bool avx = false;
  bool avx2 = false;
  bool avx512f = false;
  bool avx512bw = false;
};

// Whether a processor with the features cpu runs the sweeps built for isa; the AVX-512
// ones need AVX2 too, for the short ranges that they leave to the AVX2 ones.
constexpr bool runs(Features cpu, Isa isa) {
  if (isa == Isa::avx512) return cpu.avx2 && cpu.avx512f && cpu.avx512bw;
  return isa == Isa::base || cpu.avx2;
}

// The widest instruction set, up to widest, whose sweeps cpu runs.
constexpr Isa choose(Features cpu, Isa widest) {
  if (widest >= Isa::avx512 && runs(cpu, Isa::avx512)) return Isa::avx512;
  if (widest >= Isa::avx2 && runs(cpu, Isa::avx2)) return Isa::avx2;
  return Isa::base;
}

// The widest instruction set the programs may choose: the build's CHAIN_PATH, or AVX-512.
#if defined(CHAIN_WIDEST_ISA)
inline constexpr Isa widest_isa = Isa::CHAIN_WIDEST_ISA;
#else
inline constexpr Isa widest_isa = Isa::avx512;
#endif

// The features of this processor, by the compiler's runtime; none off x86-64.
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

// Whether this processor runs the AVX2 sweeps, and the AVX-512 ones.
inline bool has_avx2() {
  return runs(this_processor(), Isa::avx2);
}
inline bool has_avx512() {
  return runs(this_processor(), Isa::avx512);
}

// The instruction set whose sweeps the programs use: the one choice of them all.
inline Isa chosen_isa() {
  return choose(this_processor(), widest_isa);
}

// A last level's kernels for one instruction set: the sweep of a range, and the smallest
// a whose whole level the walk gives to the sweep, summing smaller ones itself.
struct Kernels {
  Sweep sweep;
  std::int64_t whole_from;
};

// The kernels of one last level, a row for each instruction set in the order of Isa.
using KernelTable = std::array<Kernels, 3>;

// The row of `table` for chosen_isa().
inline Kernels chosen(const KernelTable& table) {
  return table[static_cast<std::size_t>(chosen_isa())];
}

// Each last level's table, and the row the program uses, chosen at start-up, each a
// variable of its own: one struct of them changes clang 14's machine code of the walk.
extern const KernelTable ones_table;
extern const Sweep ones;
extern const KernelTable powers_table;
extern const Sweep powers;
extern const std::int64_t powers_whole_from;

}  // namespace chain
