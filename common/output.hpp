#pragma once

// Writing the answer on standard output, and the error line when that fails, as all five
// programs do.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "error.hpp"

namespace io {

// Writes the parts and a newline on standard output and flushes it. When that fails,
// writes the error line with the reason the failing write left in errno (none if it
// left none) and returns false. errno is cleared first and read at once, before the
// error line's own writing can change it.
template <class... T>
bool write_line(const T&... parts) {
  errno = 0;
  (std::cout << ... << parts) << '\n' << std::flush;
  const int err = errno;
  if (std::cout) return true;
  fail("cannot write the answer", err);
  return false;
}

// Whether standard output is open for writing. When it is closed or open only for
// reading, writes the error line of a failed write ("cannot write the answer: Bad file
// descriptor") and returns false, so that a program says so before it computes.
inline bool output_open() {
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags != -1 && (flags & O_ACCMODE) != O_RDONLY) return true;
  fail("cannot write the answer", EBADF);
  return false;
}

}  // namespace io
