#pragma once

// Set bits counted, each bit of a value tested alone: one by one (the reference), in the
// 4-bit fields of a word, and in vector lanes by a value's 16-bit chunks or 8-bit pieces.

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "barriers.hpp"

namespace chain {

// 2^a, the number of values below 2^a, for 0 <= a <= 62.
constexpr std::int64_t values_below(std::int64_t a) {
  return std::int64_t{1} << a;
}

// The set bits of i, for 0 <= a <= 62 and 0 <= i < 2^a, bits 0 .. a - 1 tested in turn.
constexpr std::int64_t count_bits(std::int64_t i, std::int64_t a) {
  std::int64_t c = 0;
  for (std::int64_t j = 0; j < a; ++j) c += (i >> j) & 1;
  return c;
}

// The width of a field of count_fields(): it holds any value below 2^4 and its count.
inline constexpr int field_bits = 4;

// The values 0 .. 2^a - 1 side by side, value k in bits 4k .. 4k + 3, for 1 <= a <= 4.
constexpr std::uint64_t level_fields(std::int64_t a) {
  std::uint64_t w = 0;
  for (std::int64_t k = 0; k < values_below(a); ++k)
    w |= static_cast<std::uint64_t>(k) << (field_bits * k);
  return w;
}

// Bit 0 of each of the 2^a fields of level_fields(a), for 1 <= a <= 4.
constexpr std::uint64_t field_ones(std::int64_t a) {
  return ~std::uint64_t{0} / 15 >> (64 - field_bits * values_below(a));
}

// The counts of the values 0 .. 2^A - 1 for 1 <= A <= 4, value k's in field k: bit j of
// each field of level_fields(A), hidden from the compiler, added to the field.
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

// A vector of `bytes` bytes of T lanes, added, shifted and masked lane by lane.
template <class T, int bytes>
struct Vector {
  using type [[gnu::vector_size(bytes)]] = T;
};
template <int bytes>
using Bytes = typename Vector<std::uint8_t, bytes>::type;
template <int bytes>
using Words = typename Vector<std::uint16_t, bytes>::type;

// How many consecutive values are counted side by side in 16-bit chunks.
inline constexpr int block_values = 16;

// The chunks of chunk_bits bits that hold bits 0 .. a - 1 of a value, for 0 <= a <= 62.
template <int chunk_bits = 16>
constexpr int chunks_of(std::int64_t a) {
  return a <= chunk_bits ? 1 : static_cast<int>((a + chunk_bits - 1) / chunk_bits);
}

// count(std::integral_constant<int, n>{}) for n = chunks_of<chunk_bits>(a), 0 <= a <= 62,
// by a switch: code of its own for each number of chunks.
template <int chunk_bits, class Count>
[[gnu::always_inline]] inline auto with_chunks(std::int64_t a, Count count) {
  constexpr int most = 64 / chunk_bits;
  static_assert(most == 4 || most == 8);
  switch (chunks_of<chunk_bits>(a)) {
    case 1:
      return count(std::integral_constant<int, 1>{});
    case 2:
      return count(std::integral_constant<int, 2>{});
    case 3:
      return count(std::integral_constant<int, 3>{});
    default:
      break;
  }
  if constexpr (most == 8) {
    switch (chunks_of<chunk_bits>(a)) {
      case 4:
        return count(std::integral_constant<int, 4>{});
      case 5:
        return count(std::integral_constant<int, 5>{});
      case 6:
        return count(std::integral_constant<int, 6>{});
      case 7:
        return count(std::integral_constant<int, 7>{});
      default:
        break;
    }
  }
  return count(std::integral_constant<int, most>{});
}

// counts[r][k] = the set bits of i + r * bytes / 2 + k, for the `values` values from i,
// 0 <= a <= 62, chunks_of(a) = chunks, i a multiple of `values`: a chunk of each value in
// a 16-bit lane; a step adds bit 0 of each byte, then shifts.
template <int bytes, int chunks, int values>
[[gnu::always_inline]] inline void count_lanes(
    std::int64_t i, std::int64_t a, Words<bytes> (&counts)[values / (bytes / 2)]) {
  constexpr int lanes_per_vector = bytes / 2;
  constexpr int vectors = values / lanes_per_vector;
  Words<bytes> lanes{};
  for (int k = 0; k < lanes_per_vector; ++k) lanes[k] = static_cast<std::uint16_t>(k);
  Bytes<bytes> n[vectors]{};
#pragma GCC unroll 4
  for (int first_bit = 0; first_bit < 16 * chunks; first_bit += 16) {
    const auto chunk =
        static_cast<std::uint16_t>(static_cast<std::uint64_t>(i) >> first_bit);
    Words<bytes> v[vectors];
    for (int r = 0; r < vectors; ++r) {
      // cppcheck-suppress constStatement ; a vector assignment, not a bare access
      v[r] = first_bit == 0
                 ? static_cast<std::uint16_t>(chunk + r * lanes_per_vector) + lanes
                 : chunk + Words<bytes>{};
      unknown_lanes(v[r]);
    }
    const auto count_and_shift = [&] {
      for (int r = 0; r < vectors; ++r) {
        n[r] += reinterpret_cast<Bytes<bytes>>(v[r] & 0x0101);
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
    const auto w = reinterpret_cast<Words<bytes>>(n[r]);
    counts[r] = (w & 0xff) + (w >> 8);
  }
}

// count_lanes() of the block_values values from i, into c.
template <int bytes, int chunks>
[[gnu::always_inline]] inline void count_block(std::int64_t i, std::int64_t a,
                                               std::uint16_t (&c)[block_values]) {
  Words<bytes> counts[block_values / (bytes / 2)];
  count_lanes<bytes, chunks, block_values>(i, a, counts);
  std::memcpy(c, counts, sizeof c);
}

// 0, 1, 2, ...: the number of every byte lane of the widest vector, loaded at once.
inline constexpr std::array<std::uint8_t, 64> lane_numbers = [] {
  std::array<std::uint8_t, 64> n{};
  for (int k = 0; k < 64; ++k)
    n[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
  return n;
}();

// n[k] = the set bits of i + k for k < bytes, for 0 <= a <= 62, chunks_of<8>(a) = pieces,
// i a multiple of `bytes`: a piece of each value in a byte lane, each bit masked, added.
template <int bytes, int pieces>
[[gnu::always_inline]] inline void count_bytes(std::int64_t i, std::int64_t a,
                                               Bytes<bytes>& n) {
  using B = Bytes<bytes>;
  using W = Words<bytes>;
  B lanes;
  std::memcpy(&lanes, lane_numbers.data(), sizeof lanes);
  n = B{};
  constexpr int bits_held = 8 * pieces;
#pragma GCC unroll 8
  for (int first_bit = 0; first_bit < bits_held; first_bit += 8) {
    const auto bits =
        static_cast<std::uint8_t>(static_cast<std::uint64_t>(i) >> first_bit);
    B v = B{} + bits;
    if (first_bit == 0) v += lanes;
    const auto w = reinterpret_cast<W>(v);
    const auto count_bit = [&](int j) { n += reinterpret_cast<B>((w >> j) & 0x0101); };
    // The last piece's bits below a, chosen once, so that every shift is by a constant.
    const std::int64_t held = first_bit < bits_held - 8 ? 8 : a - first_bit;
    switch (held) {
      case 8:
        count_bit(7);
        [[fallthrough]];
      case 7:
        count_bit(6);
        [[fallthrough]];
      case 6:
        count_bit(5);
        [[fallthrough]];
      case 5:
        count_bit(4);
        [[fallthrough]];
      case 4:
        count_bit(3);
        [[fallthrough]];
      case 3:
        count_bit(2);
        [[fallthrough]];
      case 2:
        count_bit(1);
        [[fallthrough]];
      case 1:
        count_bit(0);
        break;
      default:
        break;
    }
  }
}

}  // namespace chain
