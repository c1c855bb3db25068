#pragma once

#include <string>
#include <vector>

// Where a run's standard input comes from.
enum class Stdin {
  text,       // a file holding the input
  closed,     // no file at all: descriptor 0 is closed
  directory,  // a directory, which cannot be read
};

// Which of a run's standard streams go to a pseudo-terminal, as when it runs at a prompt.
enum class Terminal {
  none,  // neither: standard error is a pipe
  err,   // standard error alone, read back into err
  both,  // standard output too, both read back into err as one terminal gets them
};

// How to start a run; by default as a shell starts `program < file > file`.
struct Launch {
  std::vector<std::string> args{};  // the arguments after the program's name
  Stdin in = Stdin::text;
  std::string sink{};    // a file for standard output instead of one read back into out
  long long limit = -1;  // the most bytes a file may grow to (RLIMIT_FSIZE), -1 for none
  bool ignore = false;   // start the program with SIGXFSZ ignored, so that a write past
                         // the limit fails instead of ending the program
  double seconds = 20;   // the run is killed once it has taken this long, times the
                         // slowdown of the emulator that runs it, if any
  bool stop = false;     // that is expected (a walk shown to be under way); otherwise
                         // it fails the calling test, naming the program and input
  Terminal tty = Terminal::none;  // with `both`, sink is unused and out stays empty
};

// What one run of a program left behind.
struct Result {
  int status = -1;       // exit status, or -1 if the program did not exit normally
  int signal = 0;        // the signal that ended it, or 0
  bool stopped = false;  // it was still running at the time limit and was killed
  long rss = 0;          // peak resident memory in KiB
  std::string out;       // everything it wrote on standard output
  std::string err;       // everything it wrote on standard error, as bytes
};

// Runs program as how says, with input as its whole standard input when that is a file,
// and waits for it to end or reach its time limit.
Result run(const std::string& program, const std::string& input, const Launch& how);

// Runs program with no arguments, input as its whole standard input and the default time
// limit. Its standard output goes to the file named by sink if one is given (out stays
// empty).
Result run(const std::string& program, const std::string& input,
           const std::string& sink = "");

// Printable form of an input for a failure message: control and other bytes escaped, cut
// after 80 characters.
std::string shown(const std::string& input);

// Paths of the programs under test.
extern const std::string chainfull, chainone, chainmix, divsplit, triprod;

// Trace builds of chainfull and chainmix, which write every value they visit on standard
// error.
extern const std::string chainfull_trace, chainmix_trace;
