#pragma once

// Reading the integers of standard input, and the error line when that fails, as all
// five programs do.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include "error.hpp"

namespace io {

// How many bytes of a word that cannot be read as a number an error line quotes.
inline constexpr std::size_t quoted_bytes = 20;

// The next byte of standard input, taken when `take`, else left there; EOF at the end of
// the input or when the read fails. errno is cleared first, so that after a failure it
// holds the failing read's reason.
inline int next_byte(bool take) {
  errno = 0;
  return take ? std::cin.get() : std::cin.peek();
}

// Whether the last read of standard input failed, rather than met the end of the input: a
// failed read sets the stream's bad bit when the stream reads the file itself
// (unsynchronised) and the C stream's error flag when it reads through stdio.
inline bool read_failed() {
  return std::cin.bad() || std::ferror(stdin);
}

// Whether c is white space as the C locale has it: space, \t, \n, \v, \f or \r.
inline bool is_space(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// word in single quotes for an error line: cut after quoted_bytes bytes with "...", each
// byte that is not printable ASCII, and the backslash, written as an escape (\0, \x01,
// \xff, \\), so that no control byte reaches a terminal.
inline std::string quoted(const std::string& word) {
  std::string out = "'";
  for (std::size_t k = 0; k < word.size() && k < quoted_bytes; ++k) {
    const auto c = static_cast<unsigned char>(word[k]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else if (c == 0) {
      out += "\\0";
    } else {
      const char digits[] = "0123456789abcdef";
      out += {'\\', 'x', digits[c >> 4], digits[c & 15]};
    }
  }
  return out + (word.size() > quoted_bytes ? "...'" : "'");
}

// The reading of a program's numbers from standard input, one after the other.
struct Input {
  bool arguments;  // the program was given arguments, which it ignores
  // The name and the text of the number read last when a byte other than white space
  // follows it, so that a refusal of what follows quotes the word, such as 3x, whole.
  const char* glued = nullptr;
  std::string text{};
};

// Reads the next integer of standard input into v as operator>> does: white space, an
// optional sign, then decimal digits up to the first other character, which is left
// unread. When it cannot, writes the program's error line about the number x and
// returns false: x is missing when only white space is left, from standard input when
// the program was given arguments; a word that is not an integer or does not fit in T
// is quoted, read up to the next white space for that, and when it follows the digits
// of the number before it directly, that number is not an integer, quoted with them. A
// read that fails, even right after the digits, is an error of its own with the failing
// read's reason.
template <class T>
bool read_integer(T& v, const char* x, Input& in) {
  const std::string name = x;
  const char* glued = in.glued;
  in.glued = nullptr;
  int c = next_byte(false);
  for (; c != EOF && is_space(c); c = next_byte(false)) next_byte(true), glued = nullptr;
  if (c == EOF) {
    const int err = errno;
    if (read_failed()) {
      fail("cannot read the input", err);
    } else if (in.arguments) {
      fail(name + " is missing from standard input; arguments are ignored");
    } else {
      fail(name + " is missing");
    }
    return false;
  }
  std::string word;
  const bool negative = c == '-';
  if (c == '-' || c == '+') word += static_cast<char>(next_byte(true));
  bool digits = false;
  bool overflow = false;
  v = 0;
  for (c = next_byte(false); c >= '0' && c <= '9'; c = next_byte(false)) {
    next_byte(true);
    if (word.size() <= quoted_bytes) word += static_cast<char>(c);
    const T digit = static_cast<T>(c - '0');
    overflow = overflow || __builtin_mul_overflow(v, T{10}, &v) ||
               (negative ? __builtin_sub_overflow(v, digit, &v)
                         : __builtin_add_overflow(v, digit, &v));
    digits = true;
  }
  if (c == EOF && read_failed()) {
    fail("cannot read the input", errno);
    return false;
  }
  if (digits && !overflow) {
    if (c != EOF && !is_space(c)) in.glued = x, in.text = word;
    return true;
  }
  // The rest of the word, for the quote; a read that fails here ends the word.
  for (; c != EOF && !is_space(c) && word.size() <= quoted_bytes; c = next_byte(false)) {
    word += static_cast<char>(next_byte(true));
  }
  if (glued != nullptr) {
    fail(glued + std::string(" is not an integer: ") + quoted(in.text + word));
    return false;
  }
  const int width = std::numeric_limits<T>::digits + 1;
  const std::string why = digits
                              ? " is out of the " + std::to_string(width) + "-bit range: "
                              : " is not an integer: ";
  fail(name + why + quoted(word));
  return false;
}

// When the program was given arguments and standard input is a terminal, where it would
// otherwise wait in silence, writes one line on standard error saying that it ignores
// them and how to give it `numbers` ("a and b"), with an example command.
inline void hint_arguments(const Input& in, const char* numbers, const char* example) {
  if (in.arguments && isatty(STDIN_FILENO) == 1) {
    std::cerr << program_name << ": arguments are ignored; type " << numbers
              << " and press Enter, or run: " << example << "\n";
  }
}

}  // namespace io
