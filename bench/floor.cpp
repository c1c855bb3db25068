// floor [PROGRAM A B]...: measures this processor's units in small loops of machine code,
// in cycles counted by the processor (clock.hpp), and the core clock, and prints them;
// then, for each walk f(A, B) of PROGRAM (chainfull or chainmix), the values it visits
// and its floor (floor.hpp) in cycles a value. Each unit is timed 31 times in 2^18 turns
// of its loop. Lines: "counter perf" (or "none": the cycles are then the time by the
// clock), "unit NAME cycles", "clock GHz", "floor PROGRAM A B values cycles". Needs
// AVX-512 (F and BW) on x86-64.

#include "floor.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clock.hpp"
#include "sweeps.hpp"

namespace {

#if defined(__x86_64__)

// The turns of a loop in one timing, and the timings of each unit.
constexpr std::int64_t turns = std::int64_t{1} << 18;
constexpr int timings = 31;

// A loop of machine code, given its turns; it repeats one unit a fixed number of times a
// turn.
using Loop = void (*)(std::int64_t);

// The cycles of one turn of loop, the least of 31 timings, the one least slowed by
// whatever shares the core: counted by the counter fd, or, for fd = -1, the time by the
// mean of the clocks (clock.hpp) measured just before and just after it, since the clock
// moves with the load.
double turn_cycles(int fd, Loop loop) {
  std::array<double, timings> t{};
  for (double& c : t) {
    if (fd >= 0) {
      const double start = bench::cycles(fd, 0);
      loop(turns);
      c = bench::cycles(fd, 0) - start;
    } else {
      const double before = bench::core_clock(turns);
      const double start = bench::now();
      loop(turns);
      const double seconds = bench::now() - start;
      c = seconds * (before + bench::core_clock(turns)) / 2;
    }
  }
  return *std::min_element(t.begin(), t.end()) / static_cast<double>(turns);
}

// 16 additions a turn, each waiting for the one before: 16 cycles a turn, which checks
// the count of cycles.
void additions(std::int64_t n) {
  std::int64_t x = 0;
  asm volatile(
      "1:\n\t.rept 16\n\taddq $1, %[x]\n\t.endr\n\t"
      "decq %[n]\n\tjnz 1b"
      : [x] "+r"(x), [n] "+r"(n)
      :
      : "cc");
}

// A bit test of 64 byte lanes, bit j of zmm0: shifted as 16-bit lanes, masked by zmm15
// and added to the counter zmm c.
#define BIT_TEST(j, c)                 \
  "vpsrlw $" #j                        \
  ", %%zmm0, %%zmm1\n\t"               \
  "vpandq %%zmm15, %%zmm1, %%zmm1\n\t" \
  "vpaddb %%zmm1, %%zmm" #c ", %%zmm" #c "\n\t"

// 8 bit tests a turn, bits 1 .. 8, into four counters.
void bit_tests(std::int64_t n) {
  asm volatile(
      "vpternlogd $0xff, %%zmm15, %%zmm15, %%zmm15\n\t"
      "vpxord %%zmm0, %%zmm0, %%zmm0\n\t"
      "1:\n\t" BIT_TEST(1, 8) BIT_TEST(2, 9) BIT_TEST(3, 10) BIT_TEST(4, 11) BIT_TEST(
          5, 8) BIT_TEST(6, 9) BIT_TEST(7, 10) BIT_TEST(8, 11) "decq %[n]\n\tjnz 1b"
      : [n] "+r"(n)
      :
      : "cc", "xmm0", "xmm1", "xmm8", "xmm9", "xmm10", "xmm11", "xmm15");
}
#undef BIT_TEST

// 8 reduced additions a turn, in 16 lanes of 32 bits (or 8 of 64 bits), in 8 sums
// zmm0 .. zmm7 side by side: u = s + t, then the smaller of u and u - mod.
#define REDUCED_ADDITIONS(width)                                                      \
  asm volatile(                                                                       \
      "1:\n\t"                                                                        \
      ".irp s, 0, 1, 2, 3, 4, 5, 6, 7\n\t"                                            \
      "vpadd" width                                                                   \
      " %%zmm14, %%zmm\\s, %%zmm8\n\t"                                                \
      "vpsub" width                                                                   \
      " %%zmm15, %%zmm8, %%zmm9\n\t"                                                  \
      "vpminu" width                                                                  \
      " %%zmm9, %%zmm8, %%zmm\\s\n\t"                                                 \
      ".endr\n\t"                                                                     \
      "decq %[n]\n\tjnz 1b"                                                           \
      : [n] "+r"(n)                                                                   \
      :                                                                               \
      : "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", \
        "xmm9", "xmm14", "xmm15")
void additions32(std::int64_t n) {
  REDUCED_ADDITIONS("d");
}
void additions64(std::int64_t n) {
  REDUCED_ADDITIONS("q");
}
#undef REDUCED_ADDITIONS

// 8 Montgomery products a turn, x = x y 2^-32 mod m in 8 lanes of 64 bits, in the 8
// vectors zmm0 .. zmm7 side by side, with m^-1 in zmm14 and m in zmm15.
void products(std::int64_t n) {
  asm volatile(
      "1:\n\t"
      ".irp x, 0, 1, 2, 3, 4, 5, 6, 7\n\t"
      "vpmuludq %%zmm13, %%zmm\\x, %%zmm8\n\t"
      "vpmuludq %%zmm14, %%zmm8, %%zmm9\n\t"
      "vpmuludq %%zmm15, %%zmm9, %%zmm9\n\t"
      "vpaddq %%zmm8, %%zmm9, %%zmm9\n\t"
      "vpsrlq $32, %%zmm9, %%zmm9\n\t"
      "vpsubq %%zmm15, %%zmm9, %%zmm8\n\t"
      "vpminud %%zmm8, %%zmm9, %%zmm\\x\n\t"
      ".endr\n\t"
      "decq %[n]\n\tjnz 1b"
      : [n] "+r"(n)
      :
      : "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
        "xmm9", "xmm13", "xmm14", "xmm15");
}

// 8 Montgomery products a turn of two words, x = x y 2^-32 mod m, in eight x side by
// side: t = x y, q = t m' mod 2^32, u = (t + q m) / 2^32, and u - m if that is not
// negative, else u.
#define WORD_PRODUCT(x)                \
  "movq %[" #x                         \
  "], %[t]\n\t"                        \
  "imulq %[y], %[t]\n\t"               \
  "imull %[inverse], %k[t], %k[q]\n\t" \
  "imulq %[m], %[q]\n\t"               \
  "addq %[t], %[q]\n\t"                \
  "shrq $32, %[q]\n\t"                 \
  "movq %[q], %[" #x                   \
  "]\n\t"                              \
  "subq %[m], %[" #x                   \
  "]\n\t"                              \
  "cmovbq %[q], %[" #x "]\n\t"

void word_products(std::int64_t n) {
  const std::int64_t y = 3;
  const std::int64_t m = 1000000007;
  const std::int64_t inverse = 2068349879;
  std::int64_t t = 0, q = 0;
  std::int64_t x0 = 1, x1 = 2, x2 = 3, x3 = 4, x4 = 5, x5 = 6, x6 = 7, x7 = 8;
  asm volatile("1:\n\t" WORD_PRODUCT(x0) WORD_PRODUCT(x1) WORD_PRODUCT(x2)
                   WORD_PRODUCT(x3) WORD_PRODUCT(x4) WORD_PRODUCT(x5) WORD_PRODUCT(x6)
                       WORD_PRODUCT(x7) "decq %[n]\n\tjnz 1b"
               : [n] "+r"(n), [t] "=&r"(t), [q] "=&r"(q), [x0] "+r"(x0), [x1] "+r"(x1),
                 [x2] "+r"(x2), [x3] "+r"(x3), [x4] "+r"(x4), [x5] "+r"(x5),
                 [x6] "+r"(x6), [x7] "+r"(x7)
               : [y] "r"(y), [m] "r"(m), [inverse] "i"(inverse)
               : "cc");
}
#undef WORD_PRODUCT

// A bit test of the 16 fields of a word, bit j of w: copied, shifted, masked by m and
// added to the counter c.
#define FIELD_TEST(j, c) \
  "movq %[w], %[t]\n\t"  \
  "shrq $" #j            \
  ", %[t]\n\t"           \
  "andq %[m], %[t]\n\t"  \
  "addq %[t], %[" #c "]\n\t"

// 8 bit tests a turn, bits 1 .. 8, into four counters.
void field_tests(std::int64_t n) {
  const std::int64_t w = 0x0123456789abcdef;
  const std::int64_t m = 0x1111111111111111;
  std::int64_t t = 0;
  std::int64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  asm volatile("1:\n\t" FIELD_TEST(1, c0) FIELD_TEST(2, c1) FIELD_TEST(3, c2)
                   FIELD_TEST(4, c3) FIELD_TEST(5, c0) FIELD_TEST(6, c1) FIELD_TEST(7, c2)
                       FIELD_TEST(8, c3) "decq %[n]\n\tjnz 1b"
               : [n] "+r"(n), [t] "=&r"(t), [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2),
                 [c3] "+r"(c3)
               : [w] "r"(w), [m] "r"(m)
               : "cc");
}
#undef FIELD_TEST

// A reduced addition of t to s: added, compared with m and, were it m or more, a jump
// away (never taken here, where s stays far below m).
#define SCALAR_ADD(s) \
  "addq %[t], %[" #s  \
  "]\n\t"             \
  "cmpq %[m], %[" #s  \
  "]\n\t"             \
  "jae 2f\n\t"

// 8 reduced additions a turn into four sums side by side.
void scalar_additions(std::int64_t n) {
  const std::int64_t t = 1;
  const std::int64_t m = std::int64_t{1} << 62;
  std::int64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  asm volatile("1:\n\t" SCALAR_ADD(s0) SCALAR_ADD(s1) SCALAR_ADD(s2) SCALAR_ADD(s3)
                   SCALAR_ADD(s0) SCALAR_ADD(s1) SCALAR_ADD(s2)
                       SCALAR_ADD(s3) "decq %[n]\n\tjnz 1b\n2:"
               : [n] "+r"(n), [s0] "+r"(s0), [s1] "+r"(s1), [s2] "+r"(s2), [s3] "+r"(s3)
               : [t] "r"(t), [m] "r"(m)
               : "cc");
}

// 8 reduced additions a turn into one sum, each waiting for the one before.
void serial_additions(std::int64_t n) {
  const std::int64_t t = 1;
  const std::int64_t m = std::int64_t{1} << 62;
  std::int64_t s0 = 0;
  asm volatile("1:\n\t" SCALAR_ADD(s0) SCALAR_ADD(s0) SCALAR_ADD(s0) SCALAR_ADD(s0)
                   SCALAR_ADD(s0) SCALAR_ADD(s0) SCALAR_ADD(s0)
                       SCALAR_ADD(s0) "decq %[n]\n\tjnz 1b\n2:"
               : [n] "+r"(n), [s0] "+r"(s0)
               : [t] "r"(t), [m] "r"(m)
               : "cc");
}
#undef SCALAR_ADD

// x + 1, in a function of its own whose result the compiler cannot know.
[[gnu::noinline]] std::int64_t next(std::int64_t x) {
  asm volatile("" : "+r"(x));
  return x + 1;
}

// A call of next() and its return a turn, each call given the last one's result.
void calls(std::int64_t n) {
  std::int64_t x = 0;
  for (std::int64_t k = 0; k < n; ++k) x = next(x);
  asm volatile("" : : "r"(x));
}

// One instruction 8 times a turn: into one register, each waiting for the one before
// (serial), or into 8 registers side by side.
#define EIGHT(op, r) ".rept 8\n\t" op " %%zmm14, %%zmm" #r ", %%zmm" #r "\n\t.endr\n\t"
#define SIDE_BY_SIDE(op) \
  ".irp r, 0, 1, 2, 3, 4, 5, 6, 7\n\t" op " %%zmm14, %%zmm\\r, %%zmm\\r\n\t.endr\n\t"
#define INSTRUCTION_LOOP(name, body)                                                     \
  void name(std::int64_t n) {                                                            \
    asm volatile("vpxord %%zmm14, %%zmm14, %%zmm14\n\t1:\n\t" body "decq %[n]\n\tjnz 1b" \
                 : [n] "+r"(n)                                                           \
                 :                                                                       \
                 : "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", \
                   "xmm14");                                                             \
  }
INSTRUCTION_LOOP(multiplications_serial, EIGHT("vpmuludq", 0))
INSTRUCTION_LOOP(multiplications, SIDE_BY_SIDE("vpmuludq"))
INSTRUCTION_LOOP(adds, SIDE_BY_SIDE("vpaddd"))
INSTRUCTION_LOOP(minima, SIDE_BY_SIDE("vpminud"))
INSTRUCTION_LOOP(minima64, SIDE_BY_SIDE("vpminuq"))
INSTRUCTION_LOOP(
    shifts,
    ".irp r, 0, 1, 2, 3, 4, 5, 6, 7\n\tvpsrlw $1, %%zmm\\r, %%zmm\\r\n\t.endr\n\t")
#undef EIGHT
#undef SIDE_BY_SIDE
#undef INSTRUCTION_LOOP

// 4 Montgomery products a turn as products(), each waiting for the one before.
void products_serial(std::int64_t n) {
  asm volatile(
      "1:\n\t"
      ".rept 4\n\t"
      "vpmuludq %%zmm13, %%zmm0, %%zmm8\n\t"
      "vpmuludq %%zmm14, %%zmm8, %%zmm9\n\t"
      "vpmuludq %%zmm15, %%zmm9, %%zmm9\n\t"
      "vpaddq %%zmm8, %%zmm9, %%zmm9\n\t"
      "vpsrlq $32, %%zmm9, %%zmm9\n\t"
      "vpsubq %%zmm15, %%zmm9, %%zmm8\n\t"
      "vpminud %%zmm8, %%zmm9, %%zmm0\n\t"
      ".endr\n\t"
      "decq %[n]\n\tjnz 1b"
      : [n] "+r"(n)
      :
      : "cc", "xmm0", "xmm8", "xmm9", "xmm13", "xmm14", "xmm15");
}

// A unit: its name, its loop and how many of it one turn runs.
struct Unit {
  const char* name;
  Loop loop;
  int per_turn;
};

#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(__x86_64__)
  if (!chain::has_avx512()) {
    std::fprintf(stderr, "floor: this processor has no AVX-512\n");
    return 1;
  }
  if (argc % 3 != 1) {
    std::fprintf(stderr, "usage: floor [PROGRAM A B]...\n");
    return 2;
  }
  const int fd = bench::open_cycles();
  std::printf("counter %s\n", fd >= 0 ? "perf" : "none");
  // The cycles of one unit of a loop that runs per_turn of them a turn.
  const auto cycles = [fd](Loop loop, int per_turn) {
    return turn_cycles(fd, loop) / per_turn;
  };
  const Unit shown[] = {
      {"addition_serial", additions, 16},
      {"vpmuludq_serial", multiplications_serial, 8},
      {"vpmuludq", multiplications, 8},
      {"vpaddd", adds, 8},
      {"vpminud", minima, 8},
      {"vpminuq", minima64, 8},
      {"vpsrlw", shifts, 8},
      {"montgomery_serial", products_serial, 4},
  };
  for (const Unit& u : shown)
    std::printf("unit %s %.3f\n", u.name, cycles(u.loop, u.per_turn));
  floors::Units u{};
  u.bit_tp = cycles(bit_tests, 8);
  u.add32_tp = cycles(additions32, 8);
  u.add64_tp = cycles(additions64, 8);
  u.mont_tp = cycles(products, 8);
  u.mul_tp = cycles(word_products, 8);
  u.field_tp = cycles(field_tests, 8);
  u.scalar_tp = cycles(scalar_additions, 8);
  u.scalar_lat = cycles(serial_additions, 8);
  u.call = cycles(calls, 1);
  std::printf(
      "unit bit_test %.3f\nunit add32 %.3f\nunit add64 %.3f\nunit montgomery %.3f\n"
      "unit word_montgomery %.3f\nunit field_test %.3f\nunit scalar_add %.3f\nunit "
      "scalar_add_serial %.3f\n"
      "unit call %.3f\n",
      u.bit_tp, u.add32_tp, u.add64_tp, u.mont_tp, u.mul_tp, u.field_tp, u.scalar_tp,
      u.scalar_lat, u.call);
  // The clock after all, in GHz: the median of 7 measures.
  std::array<double, 7> clocks{};
  for (double& c : clocks) c = bench::core_clock() / 1e9;
  std::sort(clocks.begin(), clocks.end());
  std::printf("clock %.3f\n", clocks[clocks.size() / 2]);
  for (int k = 1; k + 2 < argc; k += 3) {
    const bool mix = std::strcmp(argv[k], "chainmix") == 0;
    const int a = std::atoi(argv[k + 1]);
    const std::int64_t b = std::atoll(argv[k + 2]);
    const floors::Floor f = floors::walk_floor(u, a, b, mix);
    std::printf("floor %s %d %lld %.0f %.4f\n", argv[k], a, static_cast<long long>(b),
                f.values, f.cycles / f.values);
  }
#else
  (void)argc, (void)argv;
  std::fprintf(stderr, "floor: this processor is no x86-64\n");
  return 1;
#endif
}
