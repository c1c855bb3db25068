#pragma once

#include <string>

// What one run of a program left behind.
struct Result {
  int status = -1;  // exit status, or -1 if the program did not exit normally
  int signal = 0;   // the signal that ended it, or 0
  long rss = 0;     // peak resident memory in KiB
  std::string out;  // everything it wrote on standard output
  std::string err;  // everything it wrote on standard error
};

// Runs program with no arguments and input as its whole standard input, and waits for it.
// Its standard output goes to the file named by sink if one is given (out stays empty).
Result run(const std::string& program, const std::string& input,
           const std::string& sink = "");

// Paths of the programs under test.
extern const std::string chainfull, chainone, chainmix, divsplit, triprod;
