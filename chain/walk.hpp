#pragma once

#include <cstdint>
#include <cstring>

#include "mod.hpp"
#include "sweeps.hpp"
#include "trace.hpp"
#include "visits.hpp"

namespace chain {

// (x + y) mod `mod`, for x and y in 0 .. mod - 1; result in 0 .. mod - 1. The sum is
// below 2 * mod < 2^31, so one conditional subtraction reduces it exactly.
constexpr std::int64_t add_mod(std::int64_t x, std::int64_t y) {
  const std::int64_t s = x + y;
  return s >= mod ? s - mod : s;
}

// s - mod, out of line and marked cold so that add_mod_rarely() keeps its branch.
[[gnu::noinline, gnu::cold]] inline std::int64_t minus_mod(std::int64_t s) {
  return s - mod;
}

// add_mod() with the reduction a branch rather than a conditional move, which keeps the
// comparison off the sum's serial chain: for the tiny levels' terms, 1 or up to 16, it
// is taken once in mod / 16 additions or fewer and predicted right; for the sums of the
// walk's levels at a >= 5, spread over 0 .. mod - 1, about half the time.
inline std::int64_t add_mod_rarely(std::int64_t x, std::int64_t y) {
  const std::int64_t s = x + y;
  return s >= mod ? minus_mod(s) : s;
}

// 2^a, the number of values below 2^a, for 0 <= a <= 62; a positive int64.
constexpr std::int64_t values_below(std::int64_t a) {
  return std::int64_t{1} << a;
}

// The number of set bits of i, for 0 <= a <= 62 and 0 <= i < 2^a, found by testing
// bits 0 .. a - 1 one at a time; result in 0 .. a. Shifts are by less than 62 bits.
constexpr std::int64_t count_bits(std::int64_t i, std::int64_t a) {
  std::int64_t c = 0;
  for (std::int64_t j = 0; j < a; ++j) c += (i >> j) & 1;
  return c;
}

// How many consecutive values are counted side by side.
inline constexpr int block_values = 16;

// A vector of `bytes` bytes of T lanes, which the compiler adds, shifts and masks lane by
// lane.
template <class T, int bytes>
struct Vector {
  using type [[gnu::vector_size(bytes)]] = T;
};

// v, its lanes unknown to the compiler from here on, though it was built from one value:
// a chunk above the lowest is the same in all the lanes of a block, and the compiler
// must not count it once for them all (docs/barriers.md). A 16-byte vector stays in its
// register; a wider one goes through memory, since neither compiler takes it as a
// register operand outside a unit built for AVX.
template <class V>
[[gnu::always_inline]] inline void unknown_lanes(V& v) {
#if defined(__x86_64__)
  if constexpr (sizeof v == 16) {
    asm volatile("" : "+x"(v));
    return;
  }
#endif
  asm volatile("" : : "r"(&v) : "memory");
}

// The number of 16-bit chunks that hold the bits 0 .. a - 1 of a value, at least one: 1
// for a <= 16, up to 4 for a <= 62.
constexpr int chunks_of(std::int64_t a) {
  return a <= 16 ? 1 : static_cast<int>((a + 15) / 16);
}

// counts[r][k] = the number of set bits of the value i + r * bytes / 2 + k, for those of
// the `values` values from i on that are below 2^a, for 0 <= a <= 62 with chunks_of(a) =
// chunks and i a multiple of `values` (16 <= values <= 64, a multiple of bytes / 2).
// The chunks of the values, bits 16r .. 16r + 15, lie side by side in 16-bit lanes; a
// step adds bit 0 of each byte of every lane to that byte's counter, then shifts the
// lanes right by one. So each bit 0 .. a - 1 of a value is tested alone, once; the high
// bytes of the last chunk also test bits from a up, which are 0 below 2^a.
template <int bytes, int chunks, int values>
[[gnu::always_inline]] inline void count_lanes(
    std::int64_t i, std::int64_t a,
    typename Vector<std::uint16_t, bytes>::type (&counts)[values / (bytes / 2)]) {
  // Vectors of `bytes` bytes, seen as 16-bit lanes to shift and as bytes to count.
  using Words = typename Vector<std::uint16_t, bytes>::type;
  using Bytes = typename Vector<std::uint8_t, bytes>::type;
  constexpr int per = bytes / 2;  // values in one vector
  constexpr int vectors = values / per;
  Words lanes{};
  for (int k = 0; k < per; ++k) lanes[k] = static_cast<std::uint16_t>(k);
  Bytes n[vectors]{};
#pragma GCC unroll 4
  for (int first_bit = 0; first_bit < 16 * chunks; first_bit += 16) {
    const auto chunk =
        static_cast<std::uint16_t>(static_cast<std::uint64_t>(i) >> first_bit);
    Words v[vectors];
    for (int r = 0; r < vectors; ++r) {
      // cppcheck-suppress constStatement ; a vector assignment, not a bare access
      v[r] = first_bit == 0 ? static_cast<std::uint16_t>(chunk + r * per) + lanes
                            : chunk + Words{};
      unknown_lanes(v[r]);
    }
    const auto count_and_shift = [&] {
      for (int r = 0; r < vectors; ++r) {
        n[r] += reinterpret_cast<Bytes>(v[r] & 0x0101);
        v[r] >>= 1;
      }
    };
    if (first_bit < 16 * (chunks - 1) || a - first_bit >= 8) {
#pragma GCC unroll 8
      for (int j = 0; j < 8; ++j) count_and_shift();
    } else {
      for (std::int64_t j = first_bit; j < a; ++j) count_and_shift();
    }
  }
  for (int r = 0; r < vectors; ++r) {
    const auto w = reinterpret_cast<Words>(n[r]);
    counts[r] = (w & 0xff) + (w >> 8);
  }
}

// c[k] = the number of set bits of i + k, for k < block_values, by count_lanes() in
// vectors of `bytes` bytes (16, the width of SSE2, in the baseline sweeps, 32 in the
// AVX2 ones and the AVX-512 powers), for 0 <= a <= 62 with chunks_of(a) = chunks and i a
// multiple of block_values below 2^62; each c[k] in 0 .. a.
template <int bytes, int chunks>
[[gnu::always_inline]] inline void count_block(std::int64_t i, std::int64_t a,
                                               std::uint16_t (&c)[block_values]) {
  typename Vector<std::uint16_t, bytes>::type counts[block_values / (bytes / 2)];
  count_lanes<bytes, chunks, block_values>(i, a, counts);
  std::memcpy(c, counts, sizeof c);
}

// term(c) for the value i of the walk's level `level`, c being the count of its set bits
// that the walk computed; in a trace build the visit is written first.
template <class Term, class Count>
[[gnu::always_inline]] inline std::int64_t visit(std::int64_t level, std::int64_t i,
                                                 Count c, Term term) {
  trace(level, i, static_cast<std::int64_t>(c));
  return term(c);
}

// The sum of term(c[k]) over those k of the block at i, counted by count_block(), with
// from <= k < to, added to s in increasing k and reduced after every addition by sum;
// for s and every term in 0 .. mod - 1, and so the result. Every term reads its count.
template <int bytes, int chunks, class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t sum_block(std::int64_t s, std::int64_t level,
                                                     std::int64_t a, std::int64_t i,
                                                     int from, int to, Term term,
                                                     Sum sum) {
  std::uint16_t c[block_values];
  count_block<bytes, chunks>(i, a, c);
  for (int k = from; k < to; ++k) s = sum(s, visit(level, i + k, c[k], term));
  return s;
}

// The sum of term(c) over from <= i < to at the walk's level `level`, c the number of
// set bits of i, in increasing i, reduced after every addition by sum(s, t), for
// 0 <= a <= 62 with chunks_of(a) = chunks and 0 <= from <= to <= 2^a; term gives values
// in 0 .. mod - 1, and so does the result. The values are counted in the blocks that
// start at the multiples of block_values, the first and the last of them perhaps in
// part.
template <int bytes, int chunks, class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t sweep_chunks(std::int64_t level,
                                                        std::int64_t a, std::int64_t from,
                                                        std::int64_t to, Term term,
                                                        Sum sum) {
  std::int64_t s = 0;
  std::int64_t i = from - from % block_values;
  if (i != from) {
    const std::int64_t end = to - i < block_values ? to - i : block_values;
    s = sum_block<bytes, chunks>(s, level, a, i, static_cast<int>(from - i),
                                 static_cast<int>(end), term, sum);
    i += block_values;
  }
  for (; to - i >= block_values; i += block_values)
    s = sum_block<bytes, chunks>(s, level, a, i, 0, block_values, term, sum);
  if (i >= to) return s;
  return sum_block<bytes, chunks>(s, level, a, i, 0, static_cast<int>(to - i), term, sum);
}

// sweep_chunks() for any 0 <= a <= 62, in code of its own for each number of chunks.
template <int bytes, class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t sweep(std::int64_t level, std::int64_t a,
                                                 std::int64_t from, std::int64_t to,
                                                 Term term, Sum sum) {
  switch (chunks_of(a)) {
    case 1:
      return sweep_chunks<bytes, 1>(level, a, from, to, term, sum);
    case 2:
      return sweep_chunks<bytes, 2>(level, a, from, to, term, sum);
    case 3:
      return sweep_chunks<bytes, 3>(level, a, from, to, term, sum);
    default:
      return sweep_chunks<bytes, 4>(level, a, from, to, term, sum);
  }
}

// v, unknown to the compiler from here on: the bits of a value that the code names, as
// at a level small enough to be counted value by value, are then tested in the machine
// code at every visit rather than folded into a count found once when compiling, and a
// count passed through it is made there even if nothing reads it until later. GCC does
// not promise where a volatile asm stays; what g++ 12 and clang 14 build is checked in
// the machine code (docs/barriers.md).
template <class T>
[[gnu::always_inline]] inline T unknown(T v) {
  asm volatile("" : "+r"(v));
  return v;
}

// The width of a field of count_fields(): 4 bits, which hold any value below 2^4 and any
// count up to 4.
inline constexpr int field_bits = 4;

// The values 0 .. 2^a - 1 side by side, value k in the field of bits 4k .. 4k + 3, for
// 1 <= a <= 4.
constexpr std::uint64_t level_fields(std::int64_t a) {
  std::uint64_t w = 0;
  for (std::int64_t k = 0; k < values_below(a); ++k)
    w |= static_cast<std::uint64_t>(k) << (field_bits * k);
  return w;
}

// Bit 0 of each of the 2^a fields of level_fields(a) set, for 1 <= a <= 4.
constexpr std::uint64_t field_ones(std::int64_t a) {
  return ~std::uint64_t{0} / 15 >> (64 - field_bits * values_below(a));
}

// The counts of set bits of the values 0 .. 2^A - 1, for 1 <= A <= 4: field k of the
// result (field()) holds that of value k. The values lie side by side in the fields of
// one word (level_fields), unknown to the compiler, and for j = 0 .. A - 1 bit j of every
// field is shifted to the field's bit 0, masked alone and added to the field's counter.
// A count is at most 4, so no field carries into the next.
template <int A>
[[gnu::always_inline]] inline std::uint64_t count_fields() {
  const std::uint64_t w = unknown(level_fields(A));
  std::uint64_t n = 0;
  // Unrolled at -O2 too, where g++ keeps the loop of A turns.
#pragma GCC unroll 4
  for (int j = 0; j < A; ++j) n += (w >> j) & field_ones(A);
  return n;
}

// Field k of n, for 0 <= k < 16: the count of value k from count_fields().
constexpr std::int64_t field(std::uint64_t n, std::int64_t k) {
  return static_cast<std::int64_t>(n >> (field_bits * k) & 15);
}

// The sum of term(c) over 0 <= i < to at the walk's level `level`, value by value, c
// the number of set bits of i, field i of n = count_fields(), in increasing i and
// reduced after every addition by sum, for 1 <= to <= 16; term gives values in
// 0 .. mod - 1, and so does the result.
template <class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t small_sum(std::int64_t level, std::uint64_t n,
                                                     std::int64_t to, Term term,
                                                     Sum sum) {
  std::int64_t s = visit(level, 0, field(n, 0), term);
  // Unrolled whole at -O2 too, so that every field is read by a constant shift. (clang,
  // given GCC's pragma instead of its own, keeps the loop rolled.)
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 16
#endif
  for (std::int64_t i = 1; i < to; ++i) s = sum(s, visit(level, i, field(n, i), term));
  return s;
}

// The sum of term(c) over the whole level `level` at a = A, value by value: small_sum()
// over 0 <= i < 2^A, for 1 <= A <= 4; term gives values in 0 .. 16 (the last levels'
// terms: 1, or 2^c with c <= 4), so that a sum seldom passes mod.
template <int A, class Term>
[[gnu::always_inline]] inline std::int64_t small_level(std::int64_t level, Term term) {
  return small_sum(level, count_fields<A>(), values_below(A), term, add_mod_rarely);
}

// small_level() for 1 <= a <= 4: the last level of a walk, too small for a sweep in
// vectors to pay for itself. Its values are counted by the walk (small_visits).
template <class Term>
[[gnu::always_inline]] inline std::int64_t small_last_level(std::int64_t a,
                                                            std::int64_t level,
                                                            Term term) {
  if (a == 1) return small_level<1>(level, term);
  if (a == 2) return small_level<2>(level, term);
  if (a == 3) return small_level<3>(level, term);
  return small_level<4>(level, term);
}

// 1, the term f(c, 0) of a value of chainfull's last level, through a barrier that
// reads c: the compiler must count c, though the term does not depend on it, and must
// add every term, which it cannot fold into a sum known when compiling
// (docs/barriers.md).
inline std::int64_t one_after(std::int64_t c) {
  std::int64_t t = 1;
  asm volatile("" : "+r"(t) : "r"(c));
  return t;
}

// g(c, b - 1) for the count c of a value of level b, g(0, b - 1) = 1 with no call. The
// call is laid out off the straight path: beside the walk below a value a jump costs
// nothing, while at a = 1, where the only value but the last is 0, every step of a long
// chain runs the path of c = 0.
template <std::int64_t (*g)(std::int64_t, std::int64_t)>
constexpr auto term_below(std::int64_t b) {
  return [b](auto c) -> std::int64_t {
    if (c == 0) [[likely]]
      return 1;
    return g(static_cast<std::int64_t>(c), b - 1);
  };
}

// walk_level()'s sum for 5 <= a <= 62, in blocks, out of line: a level of 31 values or
// more pays for the call, and the walk's loop keeps its registers for the small levels.
template <std::int64_t (*g)(std::int64_t, std::int64_t)>
[[gnu::noinline]] std::int64_t sweep_level_but_last(std::int64_t a, std::int64_t b) {
  return sweep<16>(b, a, 0, values_below(a) - 1, term_below<g>(b), add_mod);
}

// The counts of the values of a level at a = A, for 1 <= A <= 4: count_fields<A>(),
// through a barrier, so that they are made anew at every level.
template <int A>
[[gnu::always_inline]] inline std::uint64_t level_counts() {
  return unknown(count_fields<A>());
}

// The number of set bits of 2^a - 1, the last value of level b, tested one at a time
// like those of any other value; result a, which the walk goes on with.
inline std::int64_t count_last(std::int64_t a, std::int64_t b) {
  const std::int64_t last = values_below(a) - 1;
  const std::int64_t c = count_bits(last, a);
  trace(b, last, c);
  return c;
}

// Level b of the walk at a, for b >= 1: the sum of g(c, b - 1) over 0 <= i < 2^a - 1,
// c the set bits of i (so c < a), in increasing i, each addition reduced; in
// 0 .. mod - 1. The count of the last value, 2^a - 1, is made too, every level: into a
// for A = 0 (5 <= a <= 62); through a barrier with the others' for A = a (1 <= a <= 4).
template <std::int64_t (*g)(std::int64_t, std::int64_t), int A>
[[gnu::always_inline]] inline std::int64_t walk_level(std::int64_t& a, std::int64_t b) {
  if constexpr (A == 0) {
    const std::int64_t s = sweep_level_but_last<g>(a, b);
    a = count_last(a, b);
    return s;
  } else {
    const std::uint64_t n = level_counts<A>();
    const std::int64_t last = values_below(A) - 1;
    const std::int64_t s = small_sum(b, n, last, term_below<g>(b), add_mod);
    trace(b, last, field(n, last));
    return s;
  }
}

// The values of a last level at a that the walk counts for it, for 1 <= a <= 62: all 2^a
// of a small level, a <= 4, which the last level leaves uncounted; none of a larger one,
// which counts its own as it sweeps them.
constexpr std::int64_t small_visits(std::int64_t a) {
  return a <= 4 ? values_below(a) : 0;
}

// The values in one piece of a sweep of a whole level: a fraction of a millisecond of
// chainfull's sweep, a few of chainmix's (docs/performance.md).
inline constexpr std::int64_t values_per_piece = std::int64_t{1} << 20;

// sweep(a, 0, 2^a) for 2^a > values_per_piece, piece by piece, each piece counted once
// swept for the progress of a walk whose last level is `last_b`.
[[gnu::noinline]] inline std::int64_t sweep_in_pieces(Sweep sweep, std::int64_t a,
                                                      std::int64_t last_b) {
  const std::int64_t n = values_below(a);
  std::int64_t s = 0;
  for (std::int64_t from = 0; from < n; from += values_per_piece) {
    const std::int64_t to = n - from < values_per_piece ? n : from + values_per_piece;
    s = add_mod(s, sweep(a, from, to));
    count_visits(to - from, last_b);
  }
  return s;
}

// The sum of sweep over the whole level 0 .. 2^a - 1 of a walk whose last level is
// `last_b`, for 0 <= a <= 62, its values counted; a level of more than a piece is swept
// in pieces, so that the progress moves on even within a single level of 2^33 values. The
// same modular sum as one sweep, in 0 .. mod - 1.
inline std::int64_t whole_level(Sweep sweep, std::int64_t a, std::int64_t last_b) {
  const std::int64_t n = values_below(a);
  if (n > values_per_piece) [[unlikely]]
    return sweep_in_pieces(sweep, a, last_b);
  count_visits(n, last_b);
  return sweep(a, 0, n);
}

// The sum of the level just above the last and the visits of its small last levels,
// which it leaves for the walk to count.
struct AboveLast {
  std::int64_t sum;
  std::int64_t visits;
};

// The term of a value of the level just above the last, whose count is c: 1 for c = 0,
// else the last level at a = c, its values added to `visits` when small: in line,
// in_line(1), for c = 1, the most frequent and the smallest, out of line, last_level(c),
// for the others.
template <std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t)>
constexpr auto term_above_last(std::int64_t& visits) {
  return [&visits](auto c) -> std::int64_t {
    if (c == 0) [[likely]]
      return 1;
    visits += small_visits(static_cast<std::int64_t>(c));
    if (c == 1) return in_line(1);
    return last_level(static_cast<std::int64_t>(c));
  };
}

// walk_level()'s sweep for the level just above the last, level last_b + 1, for
// 5 <= a <= 62, out of line as sweep_level_but_last() is: its terms are the last levels.
template <std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t),
          std::int64_t last_b>
[[gnu::noinline]] AboveLast sweep_above_last(std::int64_t a) {
  std::int64_t visits = 0;
  const std::int64_t s = sweep<16>(last_b + 1, a, 0, values_below(a) - 1,
                                   term_above_last<last_level, in_line>(visits), add_mod);
  return {s, visits};
}

// walk_level() for the level just above the last, level last_b + 1, whose terms are the
// last levels (term_above_last), with A as there.
template <std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t),
          std::int64_t last_b, int A>
[[gnu::always_inline]] inline AboveLast level_above_last(std::int64_t& a) {
  constexpr std::int64_t b = last_b + 1;
  if constexpr (A == 0) {
    const AboveLast level = sweep_above_last<last_level, in_line, last_b>(a);
    a = count_last(a, b);
    return level;
  } else {
    std::int64_t visits = 0;
    const std::uint64_t n = level_counts<A>();
    const std::int64_t last = values_below(A) - 1;
    const std::int64_t s =
        small_sum(b, n, last, term_above_last<last_level, in_line>(visits), add_mod);
    trace(b, last, field(n, last));
    return {s, visits};
  }
}

// (s + the sum of level b of the walk at a = 1) mod `mod`, for s in 0 .. mod - 1, as
// walk_level<g, 1>() sums it: the term of its one value below the last, 0, is
// g(c, b - 1), 1 for c = 0, and the count of its last value is made too. The term of
// 1 is added as a constant, not as a value chosen between it and g's.
template <std::int64_t (*g)(std::int64_t, std::int64_t)>
[[gnu::always_inline]] inline std::int64_t add_level_of_one(std::int64_t s,
                                                            std::int64_t b) {
  const std::uint64_t n = level_counts<1>();
  const std::int64_t c = field(n, 0);
  trace(b, 0, c);
  if (c == 0) [[likely]] {
    s = add_mod_rarely(s, 1);
  } else {
    s = add_mod_rarely(s, g(c, b - 1));
  }
  trace(b, 1, field(n, 1));
  return s;
}

// walk() with A as in walk_level(). The count of the last value of a level, 2^a - 1,
// is a, so every level of the loop has the same a, and the last level, in_line(a), is
// given a = A when compiling for A >= 1. The level just above the last is taken out
// of the loop, its terms the last levels out of line, and for A >= 1 the values of its
// levels, of the level above the last and of the last levels below it are counted at
// once, the budget's read, subtraction and write being a chain through memory.
template <std::int64_t (*g)(std::int64_t, std::int64_t), std::int64_t last_b, int A,
          std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t)>
std::int64_t walk_at(std::int64_t a, std::int64_t b) {
  std::int64_t s = 0;
  std::int64_t uncounted = b;
  while (b > last_b + 1) {
    // At most levels_per_count levels at a time, then their values counted. The loop
    // is unrolled, four levels a turn, eight at a = 1, where a level is a few
    // instructions.
    const std::int64_t stop =
        b - last_b - 1 > levels_per_count ? b - levels_per_count : last_b + 1;
    if constexpr (A == 1) {
#pragma GCC unroll 8
      for (; b > stop; --b) s = add_level_of_one<g>(s, b);
    } else {
#pragma GCC unroll 4
      for (; b > stop; --b) s = add_mod_rarely(s, walk_level<g, A>(a, b));
    }
    if (A == 0 || b > last_b + 1) count_levels(uncounted, b, a, last_b);
  }
  const AboveLast above = level_above_last<last_level, in_line, last_b, A>(a);
  s = add_mod_rarely(s, above.sum);
  if constexpr (A == 0) {
    count_visits(values_below(a), last_b);
    count_visits(above.visits, last_b);
  } else {
    count_visits(((uncounted - last_b) << A) + above.visits + values_below(A), last_b);
  }
  return add_mod(s, in_line(A == 0 ? a : A));
}

// f(a, b) by the walk, for 1 <= a <= 62 and b > last_b >= 1, where g(c, b') = f(c, b')
// for 1 <= c < a and b' > last_b, and last_level(a') and in_line(a') are f(a', last_b),
// the one out of line, the other in line; their values are counted by the
// walk for a' <= 4 (small_visits), by them for a' >= 5. In 0 .. mod - 1. The walk below
// a level's last value goes on in walk_at()'s loop, not in a deeper call, so calls nest
// at most a + 1 deep and memory stays flat whatever b is.
template <std::int64_t (*g)(std::int64_t, std::int64_t), std::int64_t last_b,
          std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t)>
[[gnu::always_inline]] inline std::int64_t walk(std::int64_t a, std::int64_t b) {
  switch (a) {
    case 1:
      return walk_at<g, last_b, 1, last_level, in_line>(a, b);
    case 2:
      return walk_at<g, last_b, 2, last_level, in_line>(a, b);
    case 3:
      return walk_at<g, last_b, 3, last_level, in_line>(a, b);
    case 4:
      return walk_at<g, last_b, 4, last_level, in_line>(a, b);
    default:
      return walk_at<g, last_b, 0, last_level, in_line>(a, b);
  }
}

// sum_last_level() out of line, for the walk's many calls of it; each loop of levels at
// one a ends on its own inlined copy, with a known when compiling for a <= 4.
template <std::int64_t (*sum_last_level)(std::int64_t)>
[[gnu::noinline]] std::int64_t last_level_apart(std::int64_t a) {
  return sum_last_level(a);
}

template <std::int64_t (*sum_last_level)(std::int64_t), std::int64_t last_b>
[[gnu::noinline]] std::int64_t walk_above(std::int64_t a, std::int64_t b);

// The most levels above the last of a walk at a = 1 that walked() gives to
// short_walk_of_one(), which the many short walks of the mixed shapes take.
inline constexpr std::int64_t short_walk_levels = 8;

// walk_at<g, last_b, 1, last_level, in_line>(1, b) for last_b < b <= last_b +
// short_walk_levels: the levels one by one, all the walk's values counted at once, in a
// function of its own that needs few registers, not in walk_above()'s.
template <std::int64_t (*g)(std::int64_t, std::int64_t), std::int64_t last_b,
          std::int64_t (*last_level)(std::int64_t), std::int64_t (*in_line)(std::int64_t)>
[[gnu::noinline]] std::int64_t short_walk_of_one(std::int64_t b) {
  std::int64_t a = 1;
  std::int64_t s = 0;
  const std::int64_t levels = b - last_b;
  for (; b > last_b + 1; --b) s = add_mod_rarely(s, walk_level<g, 1>(a, b));
  const AboveLast above = level_above_last<last_level, in_line, last_b, 1>(a);
  s = add_mod_rarely(s, above.sum);
  count_visits((levels << 1) + above.visits + values_below(1), last_b);
  return add_mod(s, in_line(1));
}

// f(a, b) for 1 <= a <= 62 and b >= last_b >= 1, where sum_last_level(a') =
// f(a', last_b), its values uncounted for a' <= 4: the last level at b = last_b, its
// values counted, the walk above it otherwise; a test and a jump, for the program's f
// and the walk's calls of it alike.
template <std::int64_t (*sum_last_level)(std::int64_t), std::int64_t last_b>
[[gnu::always_inline]] inline std::int64_t walked(std::int64_t a, std::int64_t b) {
  if (b == last_b) {
    count_visits(small_visits(a), last_b);
    return last_level_apart<sum_last_level>(a);
  }
  if (a == 1 && b - last_b <= short_walk_levels) {
    return short_walk_of_one<walked<sum_last_level, last_b>, last_b,
                             last_level_apart<sum_last_level>, sum_last_level>(b);
  }
  return walk_above<sum_last_level, last_b>(a, b);
}

// walked() for b > last_b: the walk.
template <std::int64_t (*sum_last_level)(std::int64_t), std::int64_t last_b>
std::int64_t walk_above(std::int64_t a, std::int64_t b) {
  return walk<walked<sum_last_level, last_b>, last_b, last_level_apart<sum_last_level>,
              sum_last_level>(a, b);
}

}  // namespace chain
