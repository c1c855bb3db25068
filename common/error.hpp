#pragma once

// The program's name and the error line of all five programs.

#include <cstring>
#include <iostream>
#include <string>

namespace io {

// The name that starts the program's error and status lines; set once, first in main.
inline const char* program_name = "";

// Makes name the program's name for every line it writes on standard error.
inline void set_program_name(const char* name) {
  program_name = name;
}

// Writes "program: what" as one line on standard error, with ": " and the system's reason
// for the error number err after it unless err is 0; returns the failing exit status.
inline int fail(const std::string& what, int err = 0) {
  std::cerr << program_name << ": " << what;
  if (err != 0) std::cerr << ": " << std::strerror(err);
  std::cerr << '\n';
  return 1;
}

}  // namespace io
