#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Where a run's standard input comes from.
enum class Stdin {
  text,         // a file holding the input
  closed,       // no file at all: descriptor 0 is closed
  directory,    // a directory, which cannot be read
  hangup,       // a pseudo-terminal of its own that gives the input and hangs up once the
                // program has read it and waits in its next read, which fails (EIO)
  nonblocking,  // a non-blocking pipe that holds the input and stays open, so that a
                // read after the input fails (EAGAIN)
  typed,  // the pseudo-terminal of standard error (tty must not be none), on which the
          // input is typed, echo off, followed by end-of-file (Ctrl-D)
};

// Where a run's standard output goes.
enum class Stdout {
  file,       // a file, read back into out, or sink
  closed,     // nowhere: descriptor 1 is closed
  read_only,  // /dev/null, open for reading only
};

// Which of a run's standard streams go to a pseudo-terminal, as when it runs at a prompt.
enum class Terminal {
  none,  // neither: standard error is a pipe
  err,   // standard error alone, read back into err
  both,  // standard output too, both read back into err as one terminal gets them
};

// How the program on a pseudo-terminal stands to it, for tty err or both.
enum class Job {
  none,        // it is not the program's controlling terminal
  foreground,  // it is, as a shell with job control starts a job: the program has a
               // process group of its own, the terminal's foreground group
  background,  // the same, but another group (that of the session, which started it)
               // is in the foreground, until the watch brings the job to the foreground;
               // the terminal has TOSTOP set, as with `stty tostop`
};

// What a watch sees of a run that is going on.
struct Watched {
  pid_t pid;                         // the program's process id
  const std::string& err;            // all it has written on standard error so far
  std::function<void()> foreground;  // for Job::background: writes job_marker
                                     // and a newline on the terminal, as a shell echoes
                                     // `fg`, and makes the job the foreground group
  std::function<void()> background;  // for Job::foreground or background: writes
                                     // background_marker and a newline on the
                                     // terminal, as a shell reports a job it sends
                                     // there, and makes the session's group the
                                     // foreground group
  // Waits until the program has stopped, as on SIGTSTP, and gives err all it wrote
  // before; false if it ended instead.
  std::function<bool()> stopped;
  // Gives the terminal of standard error that many columns, as a window does, at a
  // moment when the program cannot write: it is stopped, err is given all it wrote, the
  // width changed, and then it is continued.
  std::function<void(unsigned short)> resize;
};

// The text that Watched::foreground writes on the terminal, and a newline after it,
// before the job is brought to the foreground.
inline const std::string job_marker = "[fg]";

// The text that Watched::background writes on the terminal, and a newline after it,
// before the job is sent to the background.
inline const std::string background_marker = "[bg]";

// How to start a run; by default as a shell starts `program < file > file`.
struct Launch {
  std::vector<std::string> args{};  // the arguments after the program's name
  Stdin in = Stdin::text;
  std::string sink{};    // a file for standard output instead of one read back into out
  long long limit = -1;  // the most bytes a file may grow to (RLIMIT_FSIZE), -1 for none
  bool ignore = false;   // start the program with SIGXFSZ ignored, so that a write past
                         // the limit fails instead of ending the program
  double seconds = 20;   // the run is killed once it has taken this long, times
                         // limit_factor
  bool stop = false;     // that is expected (a walk shown to be under way); otherwise
                         // it fails the calling test, naming the program and input
  Terminal tty = Terminal::none;  // with `both`, sink is unused and out stays empty
  unsigned short columns = 0;     // the width the pseudo-terminal gives, 0 for none
  Stdout output = Stdout::file;
  Job job = Job::none;
  bool native = false;  // the program is one of this machine's, started without the
                        // emulator that starts the programs under test
  // Called whenever more of standard error arrives and at least every 100 ms while the
  // run goes on; returns true to have the program killed, which is then expected.
  std::function<bool(const Watched&)> watch{};
};

// What one run of a program left behind.
struct Result {
  int status = -1;       // exit status, or -1 if the program did not exit normally
  int signal = 0;        // the signal that ended it, or 0
  bool stopped = false;  // it was still running at the time limit and was killed
  long rss = 0;          // peak resident memory in KiB
  double cpu = 0;        // the processor time it used, in seconds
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

// Runs the command line `line` with /bin/sh, standard input empty, where the five
// programs are commands of their names (started under the emulator, if any), as in
// "echo 3 2 | chainmix", with the default time limit.
Result run_shell(const std::string& line);

// Runs program once for each of inputs, as run(program, input) runs it, several at a
// time: twice as many as the processors this process may use, and at least two. The
// results are in the order of the inputs.
std::vector<Result> run_all(const std::string& program,
                            const std::vector<std::string>& inputs);

// Printable form of an input for a failure message: control and other bytes escaped, cut
// after 80 characters.
std::string shown(const std::string& input);

// How many times slower than on this machine alone the programs run: the emulator's
// factor, 1 natively unless the build sets it.
extern const double slowdown;

// How many times longer than on this machine alone, optimised, the programs may take: the
// slowdown, and more for an unoptimised build; every time limit is scaled by it.
extern const double limit_factor;

// Paths of the programs under test.
extern const std::string chainfull, chainone, chainmix, divsplit, triprod;

// Trace builds of chainfull and chainmix, which write every value they visit on standard
// error.
extern const std::string chainfull_trace, chainmix_trace;
