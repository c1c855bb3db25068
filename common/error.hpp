#pragma once

// The error line of all five programs.

#include <cstring>
#include <iostream>
#include <string>

namespace io {

// Writes "program: what" as one line on standard error, with ": " and the system's reason
// for the error number err after it unless err is 0; returns the failing exit status.
inline int print_error(const char* program, const std::string& what, int err = 0) {
  std::cerr << program << ": " << what;
  if (err != 0) std::cerr << ": " << std::strerror(err);
  std::cerr << '\n';
  return 1;
}

}  // namespace io
