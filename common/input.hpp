#pragma once

// Reading the integers of standard input, and the error line when that fails, as all
// five programs do.

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include "error.hpp"

namespace io {

// Reads the next integer of standard input into v as operator>> does (white space, an
// optional sign, then digits up to the first other character). When it cannot, writes
// program's error line about the number x and returns false. The white space is skipped
// first, so that only input ending there is missing, while a sign with no digit after it
// is not an integer. A failed read sets the stream's bad bit when the stream reads the
// file itself (unsynchronised) and the C stream's error flag when it reads through stdio;
// its error line gives the reason the failing read left in errno, which is cleared before
// the reading and taken as soon as it returns.
template <class T>
bool read_integer(T& v, const char* x, const char* program) {
  errno = 0;
  const bool end = (std::cin >> std::ws).eof();
  if (!end && std::cin >> v) return true;
  const int err = errno;
  const std::string what = x;
  if (std::cin.bad() || std::ferror(stdin)) {
    print_error(program, "cannot read the input", err);
  } else if (end) {
    print_error(program, what + " is missing");
  } else if (v != 0) {  // on overflow the stream stores the nearest limit, else 0
    const int width = std::numeric_limits<T>::digits + 1;
    print_error(program, what + " is out of the " + std::to_string(width) + "-bit range");
  } else {
    print_error(program, what + " is not an integer");
  }
  return false;
}

}  // namespace io
