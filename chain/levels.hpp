#pragma once

// The sums of the terms of one level of the walk, every count made: of a range in blocks
// counted in vector lanes, of a small level in the fields of one word, of a whole last
// level in pieces so that its progress moves on, and of a level but its last value.

#include <cstdint>
#include <type_traits>

#include "barriers.hpp"
#include "bits.hpp"
#include "mod.hpp"
#include "sweeps.hpp"
#include "trace.hpp"
#include "visits.hpp"

namespace chain {

// term(c) for the value i of the walk's level b, c its count; written first when tracing.
template <class Term, class Count>
[[gnu::always_inline]] inline std::int64_t visit(std::int64_t b, std::int64_t i, Count c,
                                                 Term term) {
  trace(b, i, static_cast<std::int64_t>(c));
  return term(c);
}

// s + the terms of the values i + k with from <= k < to, of the block at i counted by
// count_block(), added in increasing k and reduced by sum; s and terms in 0 .. mod - 1.
template <int bytes, int chunks, class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t sum_block(std::int64_t s, std::int64_t b,
                                                     std::int64_t a, std::int64_t i,
                                                     int from, int to, Term term,
                                                     Sum sum) {
  std::uint16_t c[block_values];
  count_block<bytes, chunks>(i, a, c);
  for (int k = from; k < to; ++k) s = sum(s, visit(b, i + k, c[k], term));
  return s;
}

// The sum of term(c) over from <= i < to of level b, c the set bits of i, in increasing
// i and reduced by sum, for chunks_of(a) = chunks and 0 <= from <= to <= 2^a; terms in
// 0 .. mod - 1, and so the result. Counted in the blocks at multiples of block_values.
template <int bytes, int chunks, class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t sweep_chunks(std::int64_t b, std::int64_t a,
                                                        std::int64_t from,
                                                        std::int64_t to, Term term,
                                                        Sum sum) {
  std::int64_t s = 0;
  std::int64_t i = from - from % block_values;
  if (i != from) {
    const std::int64_t end = to - i < block_values ? to - i : block_values;
    s = sum_block<bytes, chunks>(s, b, a, i, static_cast<int>(from - i),
                                 static_cast<int>(end), term, sum);
    i += block_values;
  }
  for (; to - i >= block_values; i += block_values)
    s = sum_block<bytes, chunks>(s, b, a, i, 0, block_values, term, sum);
  if (i >= to) return s;
  return sum_block<bytes, chunks>(s, b, a, i, 0, static_cast<int>(to - i), term, sum);
}

// sweep_chunks() for any 0 <= a <= 62, in code of its own for each number of chunks.
template <int bytes, class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t sweep(std::int64_t b, std::int64_t a,
                                                 std::int64_t from, std::int64_t to,
                                                 Term term, Sum sum) {
  return with_chunks<16>(
      a, [&](auto chunks) __attribute__((always_inline)) {
        return sweep_chunks<bytes, decltype(chunks)::value>(b, a, from, to, term, sum);
      });
}

// The sum of term(field(n, i)) over 0 <= i < to of level b, n from count_fields(), in
// increasing i and reduced by sum, for 1 <= to <= 16; terms in 0 .. mod - 1.
template <class Term, class Sum>
[[gnu::always_inline]] inline std::int64_t small_sum(std::int64_t b, std::uint64_t n,
                                                     std::int64_t to, Term term,
                                                     Sum sum) {
  std::int64_t s = visit(b, 0, field(n, 0), term);
  // Unrolled whole at -O2 too, so that every field is read by a constant shift.
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 16
#endif
  for (std::int64_t i = 1; i < to; ++i) s = sum(s, visit(b, i, field(n, i), term));
  return s;
}

// small_sum() over the whole level b at a = A, 1 <= A <= 4, for terms in 0 .. 16, which
// a sum seldom carries past mod.
template <int A, class Term>
[[gnu::always_inline]] inline std::int64_t small_level(std::int64_t b, Term term) {
  return small_sum(b, count_fields<A>(), values_below(A), term, add_mod_rarely);
}

// The values in one piece of a sweep of a whole level.
inline constexpr std::int64_t values_per_piece = std::int64_t{1} << 20;

// kernel(a, 0, 2^a) for 2^a > values_per_piece, piece by piece, each piece's values
// counted for a walk whose last level is `last_b`.
[[gnu::noinline]] inline std::int64_t sweep_in_pieces(Sweep kernel, std::int64_t a,
                                                      std::int64_t last_b) {
  const std::int64_t n = values_below(a);
  std::int64_t s = 0;
  for (std::int64_t from = 0; from < n; from += values_per_piece) {
    const std::int64_t to = n - from < values_per_piece ? n : from + values_per_piece;
    s = add_mod(s, kernel(a, from, to));
    count_visits(to - from, last_b);
  }
  return s;
}

// kernel(a, 0, 2^a), the whole last level, level last_b, of a walk, for 0 <= a <= 62,
// its values counted, a level of more than one piece in pieces.
inline std::int64_t whole_level(Sweep kernel, std::int64_t a, std::int64_t last_b) {
  const std::int64_t n = values_below(a);
  if (n > values_per_piece) [[unlikely]]
    return sweep_in_pieces(kernel, a, last_b);
  count_visits(n, last_b);
  return kernel(a, 0, n);
}

// f(a, b) at the levels above the last; f(a, last_b), the last level.
using Count = std::int64_t (*)(std::int64_t, std::int64_t);
using LastLevel = std::int64_t (*)(std::int64_t);

// g(c, b - 1) for the count c of a value of level b, 1 with no call for c = 0, the call
// off the straight path: at a = 1 every step of a long chain runs the path of c = 0.
template <Count g>
constexpr auto term_below(std::int64_t b) {
  return [b](auto c) -> std::int64_t {
    if (c == 0) [[likely]]
      return 1;
    return g(static_cast<std::int64_t>(c), b - 1);
  };
}

// Whether the walk whose last level is `in_line` takes it in line at every value of the
// level above, not only for the most frequent count, 1: where it is a few instructions.
template <LastLevel in_line>
inline constexpr bool last_level_in_line = false;

// The term of a value of level last_b + 1 of count c: 1 for c = 0, else the last level
// at c, in line at c = 1 (the term too, for last_level_in_line); small ones counted.
template <LastLevel out_of_line, LastLevel in_line>
constexpr auto term_above_last(std::int64_t& visits) {
  if constexpr (last_level_in_line<in_line>)
    return [&visits](auto c) __attribute__((always_inline))->std::int64_t {
      if (c == 0) [[likely]]
        return 1;
      visits += small_visits(static_cast<std::int64_t>(c));
      return in_line(static_cast<std::int64_t>(c));
    };
  else
    return [&visits](auto c) -> std::int64_t {
      if (c == 0) [[likely]]
        return 1;
      visits += small_visits(static_cast<std::int64_t>(c));
      if (c == 1) return in_line(static_cast<std::int64_t>(c));
      return out_of_line(static_cast<std::int64_t>(c));
    };
}

// The sum of level last_b + 1, and the values of the small last levels below it.
struct AboveLast {
  std::int64_t sum, visits;
};

// The sum of term(c) over 0 <= i < 2^a - 1 of level b, c the set bits of i, each
// addition reduced; in a function apart for 5 <= a <= 62, which pays for the call.
template <Count g>
[[gnu::noinline]] std::int64_t sweep_but_last(std::int64_t a, std::int64_t b) {
  return sweep<16>(b, a, 0, values_below(a) - 1, term_below<g>(b), add_mod);
}
template <LastLevel out_of_line, LastLevel in_line, std::int64_t last_b>
[[gnu::noinline]] AboveLast sweep_above_last(std::int64_t a) {
  std::int64_t visits = 0;
  const std::int64_t s =
      sweep<16>(last_b + 1, a, 0, values_below(a) - 1,
                term_above_last<out_of_line, in_line>(visits), add_mod);
  return {s, visits};
}

// The set bits of 2^a - 1, the last value of level b, tested as any other value's: a.
inline std::int64_t count_last(std::int64_t a, std::int64_t b) {
  const std::int64_t last = values_below(a) - 1;
  const std::int64_t c = count_bits(last, a);
  trace(b, last, c);
  return c;
}

// count_fields<A>() through a barrier, so that the counts are made at every level.
template <int A>
[[gnu::always_inline]] inline std::uint64_t level_counts() {
  return unknown(count_fields<A>());
}

// The sum of term(c) over the values of level b but the last, at a = A, each addition
// reduced, with the counts of all 2^A values made.
template <int A, class Term>
[[gnu::always_inline]] inline std::int64_t small_but_last(std::int64_t b, Term term) {
  const std::uint64_t n = level_counts<A>();
  const std::int64_t last = values_below(A) - 1;
  const std::int64_t s = small_sum(b, n, last, term, add_mod);
  trace(b, last, field(n, last));
  return s;
}

// The walk's code for a = A, 1 <= A <= 4: the 2^A counts of a level side by side in one
// word, made at every level, and its values counted with the walk's.
template <int A>
struct Small {
  static constexpr int a = A;
};
// The walk's code for 5 <= a <= 62: a level swept in blocks, out of line.
struct Swept {};
template <class Shape>
inline constexpr bool swept = std::is_same_v<Shape, Swept>;

// Level b >= 1 of the walk at a but its last value: the sum of g(c, b - 1) over
// 0 <= i < 2^a - 1; the count of 2^a - 1 is made too, into a for Swept.
template <Count g, class Shape>
[[gnu::always_inline]] inline std::int64_t level_but_last(std::int64_t& a,
                                                          std::int64_t b) {
  if constexpr (swept<Shape>) {
    const std::int64_t s = sweep_but_last<g>(a, b);
    a = count_last(a, b);
    return s;
  } else {
    return small_but_last<Shape::a>(b, term_below<g>(b));
  }
}

// level_but_last() for level last_b + 1, whose terms are the last levels.
template <LastLevel out_of_line, LastLevel in_line, std::int64_t last_b, class Shape>
[[gnu::always_inline]] inline AboveLast level_above_last(std::int64_t& a) {
  if constexpr (swept<Shape>) {
    const AboveLast level = sweep_above_last<out_of_line, in_line, last_b>(a);
    a = count_last(a, last_b + 1);
    return level;
  } else {
    std::int64_t visits = 0;
    const std::int64_t s = small_but_last<Shape::a>(
        last_b + 1, term_above_last<out_of_line, in_line>(visits));
    return {s, visits};
  }
}

}  // namespace chain
