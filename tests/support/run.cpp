#include "run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "target.hpp"

const double slowdown = target::slowdown;
const double limit_factor = target::limits;
const std::string chainfull = CHAINFULL;
const std::string chainone = CHAINONE;
const std::string chainmix = CHAINMIX;
const std::string divsplit = DIVSPLIT;
const std::string triprod = TRIPROD;
const std::string chainfull_trace = CHAINFULL_TRACE;
const std::string chainmix_trace = CHAINMIX_TRACE;

namespace {

// An anonymous temporary file, removed when closed.
std::FILE* temp() {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("cannot create a temporary file");
  return file;
}

// Everything in file, read from its start; closes it.
std::string slurp(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
  std::fclose(file);
  return text;
}

// Opens /dev/null on whichever of descriptors 0 to 2 this process was started without,
// so that no file opened here takes one of their numbers and is then overwritten by the
// child's redirections.
void fill() {
  static const bool done = [] {
    for (int fd = 0; fd <= 2; ++fd) {
      if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);  // the lowest free one
    }
    return true;
  }();
  (void)done;
}

// Starts program with argv and the redirections of actions. The child inherits the file
// size limit and an ignored SIGXFSZ, for which posix_spawn has no attribute, so this
// process takes them on for the moment of the spawn and then restores its own.
pid_t spawn(const std::string& program, char* const argv[],
            const posix_spawn_file_actions_t& actions, const Launch& how) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t reset;
  sigemptyset(&reset);
  if (!how.ignore) sigaddset(&reset, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attr, &reset);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  rlimit own{};
  getrlimit(RLIMIT_FSIZE, &own);
  if (how.limit >= 0) {
    rlimit less = own;
    less.rlim_cur = static_cast<rlim_t>(how.limit);
    if (setrlimit(RLIMIT_FSIZE, &less) != 0) throw std::runtime_error("cannot set limit");
  }
  struct sigaction ignored {};
  struct sigaction kept {};
  ignored.sa_handler = SIG_IGN;
  if (how.ignore) sigaction(SIGXFSZ, &ignored, &kept);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
  if (how.ignore) sigaction(SIGXFSZ, &kept, nullptr);
  setrlimit(RLIMIT_FSIZE, &own);
  posix_spawnattr_destroy(&attr);
  if (failed != 0) throw std::runtime_error("cannot start " + program);
  return pid;
}

// Appends to text what the pipe fd holds now, without waiting for more.
void drain(int fd, std::string& text) {
  char buf[4096];
  fcntl(fd, F_SETFL, O_NONBLOCK);
  for (ssize_t n = 0; (n = read(fd, buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<std::size_t>(n));
  }
}

// Waits until the process pid is stopped, as /proc gives its state; returns false if it
// has ended instead.
bool wait_stopped(pid_t pid) {
  for (int k = 0;; ++k) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const std::size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size()) return false;
    const char state = text[paren + 2];
    if (state == 'T' || state == 't') return true;
    if (state == 'Z' || state == 'X') return false;
    if (k == 100000) throw std::runtime_error("a process that does not stop");
    const timespec moment{0, 100000};
    nanosleep(&moment, nullptr);
  }
}

// Appends to text all that the master of a pseudo-terminal, fd, has been given by a
// slave that writes no more: a terminal's poll completes what it passes on first.
void take_written(int fd, std::string& text) {
  char buf[4096];
  for (pollfd ready{fd, POLLIN, 0}; poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN);) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    text.append(buf, static_cast<std::size_t>(n));
  }
}

// Fails the test for a run of program on input killed after its limit of seconds.
void fail_killed(const std::string& program, const std::string& input, double seconds) {
  ADD_FAILURE() << program << " <<< '" << shown(input) << "' still running after "
                << seconds << " s: killed";
}

// Reads the child's standard error from fd until the child `waited` ends, killing the
// program `pid` (the child itself, or a child of it) once it has run for `seconds` or
// once `tick`, called after every read and at least every 100 ms, returns true; reaps
// the child into status and usage. Returns whether the program was killed, and sets
// `asked` when tick asked for that. Between reads it looks whether the child has ended
// while something it started still holds the pipe open.
bool collect(pid_t pid, pid_t waited, int fd, double seconds,
             const std::function<bool()>& tick, std::string& text, int& status,
             rusage& usage, bool& asked) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                           std::chrono::duration<double>(seconds));
  bool killed = false;
  bool reaped = false;
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now())
            .count();
    if (!killed && tick()) asked = true;
    if ((left <= 0 || asked) && !killed) killed = kill(pid, SIGKILL) == 0;
    pollfd ready{fd, POLLIN, 0};
    const auto wait = killed ? 100 : std::clamp<long long>(left, 0, 100);
    if (poll(&ready, 1, static_cast<int>(wait)) > 0) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        text.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0 || errno != EINTR) break;
    }
    if (wait4(waited, &status, WNOHANG, &usage) == waited) {
      reaped = true;
      break;
    }
  }
  drain(fd, text);
  if (!reaped && wait4(waited, &status, 0, &usage) != waited) {
    throw std::runtime_error("cannot wait");
  }
  return killed;
}

// Opens the read end, ends[0], and the write end, ends[1], of the child's standard
// error: a pipe, or for a terminal the master and the slave of a new pseudo-terminal.
// Neither is inherited by a program started later.
void open_err(Terminal tty, int (&ends)[2]) {
  if (tty == Terminal::none) {
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    return;
  }
  if (openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  for (const int fd : ends) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Gives the pseudo-terminal of fd, its master or its slave, that many columns and 24
// rows.
void set_columns(int fd, unsigned short columns) {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 24;
  ioctl(fd, TIOCSWINSZ, &size);
}

// Sets the pseudo-terminal whose slave is fd up as how asks: its width, echo off where
// input is typed, TOSTOP for a job.
void set_up(int fd, const Launch& how) {
  if (how.columns > 0) set_columns(fd, how.columns);
  termios mode{};
  tcgetattr(fd, &mode);
  if (how.in == Stdin::typed) mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (how.job != Job::none) mode.c_lflag |= TOSTOP;
  tcsetattr(fd, TCSANOW, &mode);
}

// One of the program's descriptors 0 to 2: a copy of `from` when that is not negative,
// else `path` opened with `flags`, else closed.
struct Redirect {
  int fd, from;
  const char* path;
  int flags;
};

// Makes the redirections in this process, a child about to start the program.
void redirect(const std::vector<Redirect>& redirects) {
  for (const Redirect& r : redirects) {
    if (r.from >= 0) {
      dup2(r.from, r.fd);
    } else if (r.path != nullptr) {
      const int fd = open(r.path, r.flags);
      if (fd != r.fd) dup2(fd, r.fd), close(fd);
    } else {
      close(r.fd);
    }
  }
}

// Starts argv as a shell with job control starts a job on the terminal whose slave is
// tty: in a child that becomes a session with tty as its controlling terminal, then
// starts the program in a process group of its own, in the foreground or not as job
// says, brings it to the foreground once it reads the byte 'f' from `control` and sends
// it to the background for any other byte, and ends as the program ended. Returns that
// child, and the program's process id in program.
pid_t start_job(char* const argv[], const std::vector<Redirect>& redirects, int tty,
                Job job, int control, pid_t& program) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t session = fork();
  if (session < 0) throw std::runtime_error("cannot fork");
  if (session == 0) {
    setsid();
    ioctl(tty, TIOCSCTTY, 0);
    const pid_t child = fork();
    if (child == 0) {
      setpgid(0, 0);
      redirect(redirects);
      execve(argv[0], argv, environ);
      _exit(127);
    }
    setpgid(child, child);
    signal(SIGTTOU, SIG_IGN);  // so that a group of the background may set the foreground
    if (job == Job::foreground) tcsetpgrp(tty, child);
    (void)!write(report[1], &child, sizeof child);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) != child) {
      pollfd ready{control, POLLIN, 0};
      char byte = 0;
      if (poll(&ready, 1, 10) > 0 && read(control, &byte, 1) == 1) {
        // The marker before the job comes to the foreground and after it leaves, so
        // that whatever the job writes in the foreground is on the same side of it.
        if (byte == 'f') {
          const std::string line = job_marker + "\n";
          (void)!write(tty, line.data(), line.size());
          tcsetpgrp(tty, child);
        } else {
          tcsetpgrp(tty, getpgrp());
          const std::string line = background_marker + "\n";
          (void)!write(tty, line.data(), line.size());
        }
      }
    }
    if (WIFSIGNALED(status)) {
      signal(WTERMSIG(status), SIG_DFL);
      kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
  }
  close(report[1]);
  const bool told = read(report[0], &program, sizeof program) == sizeof program;
  close(report[0]);
  if (!told) throw std::runtime_error("cannot start " + std::string(argv[0]));
  return session;
}

// The number of bytes left to read from the slave of a pseudo-terminal.
int unread(int slave) {
  int n = 0;
  if (ioctl(slave, FIONREAD, &n) != 0) throw std::runtime_error("cannot ask a terminal");
  return n;
}

// The fields of /proc/PID/syscall (or /proc/self/syscall for pid 0): the number and the
// arguments of the system call the process is blocked in, "running", or "-1" and two
// addresses when it is blocked elsewhere. Empty when the file cannot be read.
std::vector<std::string> syscall_fields(pid_t pid) {
  const std::string path =
      "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/syscall";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[256];
  const ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  std::vector<std::string> fields;
  std::istringstream words(
      std::string(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0))));
  for (std::string word; words >> word;) fields.push_back(word);
  return fields;
}

// Whether the process pid is blocked in a read of its descriptor 0. The number of read
// is the host kernel's, which an emulator's guest does not know: it is the number this
// process is seen in while it reads its own /proc/self/syscall.
bool reading_input(pid_t pid) {
  static const std::string read_number = [] {
    const std::vector<std::string> own = syscall_fields(0);
    if (own.empty()) throw std::runtime_error("cannot read /proc/self/syscall");
    return own[0];
  }();
  const std::vector<std::string> fields = syscall_fields(pid);
  return fields.size() >= 2 && fields[0] == read_number && fields[1] == "0x0";
}

// The standard input that how asks for, from the file `in` that holds the input; fills
// `ends` with a pseudo-terminal's master and slave or a pipe's write and read ends,
// which the caller closes, or -1.
Redirect open_in(const Launch& how, const std::string& input, std::FILE* in,
                 const int (&err)[2], int (&ends)[2]) {
  ends[0] = ends[1] = -1;
  switch (how.in) {
    case Stdin::text:
      return {0, fileno(in), nullptr, 0};
    case Stdin::closed:
      return {0, -1, nullptr, 0};
    case Stdin::directory:
      return {0, -1, "/", O_RDONLY | O_DIRECTORY};
    case Stdin::hangup: {
      if (openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
      }
      for (const int fd : ends) fcntl(fd, F_SETFD, FD_CLOEXEC);
      termios mode{};
      tcgetattr(ends[1], &mode);
      cfmakeraw(&mode);
      tcsetattr(ends[1], TCSANOW, &mode);
      break;
    }
    case Stdin::nonblocking: {
      int pipe_ends[2];
      if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
      ends[0] = pipe_ends[1];
      ends[1] = pipe_ends[0];
      fcntl(ends[1], F_SETFL, O_NONBLOCK);
      break;
    }
    case Stdin::typed:
      (void)!write(err[0], input.data(), input.size());
      (void)!write(err[0], "\x04\x04", 2);  // the end of a line, then of the input
      return {0, err[1], nullptr, 0};
  }
  if (write(ends[0], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("cannot write the input");
  }
  // The terminal passes what its master is given on to its slave a moment later: the
  // input must be there before the program starts, so that once nothing is left the
  // program has read it all.
  for (int k = 0; !input.empty() && how.in == Stdin::hangup && unread(ends[1]) == 0;
       ++k) {
    if (k == 10000) throw std::runtime_error("the input never reached the terminal");
    const timespec moment{0, 100000};
    nanosleep(&moment, nullptr);
  }
  return {0, ends[1], nullptr, 0};
}

// The command line that starts program with args: a program built for another machine
// runs under the emulator, with its own path and arguments after the emulator's. Points
// into program, args and target::emulator.
std::vector<char*> command(const std::string& program,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& emulator = target::emulator) {
  std::vector<char*> argv;
  argv.reserve(emulator.size() + args.size() + 2);
  for (const std::string& word : emulator) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Sets r's status, signal, peak memory and processor time from what wait4 gave.
void ended(Result& r, int status, const rusage& usage) {
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.rss = usage.ru_maxrss;
  for (const timeval& t : {usage.ru_utime, usage.ru_stime}) {
    r.cpu += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  }
}

// A file in memory that holds text, at its start, and that no program started later
// inherits.
int memory(const std::string& text) {
  const int fd = memfd_create("run", MFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot create a file in memory");
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n <= 0) throw std::runtime_error("cannot write a file in memory");
    at += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Everything in the file fd, read from its start; closes it.
std::string contents(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n = 0;
       (n = pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()))) > 0;) {
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

// One run of run_all() under way: its place in the inputs, the program's process, the
// file of its standard output, the read end of its standard error's pipe (-1 once that
// has reached its end), and when it is to be killed.
struct Running {
  std::size_t index;
  pid_t pid;
  int out;
  int err;
  std::chrono::steady_clock::time_point deadline;
  bool killed = false;
};

// Starts program with input as run() starts it by default, with standard input and
// output in files, here files in memory, and standard error a pipe; a program started
// later inherits none of them.
Running start(const std::string& program, const std::string& input, std::size_t index) {
  const int in = memory(input);
  const int out = memory("");
  int err[2];
  open_err(Terminal::none, err);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  const std::vector<char*> argv = command(program, {});
  const Launch how;
  const pid_t pid = spawn(argv[0], argv.data(), actions, how);
  posix_spawn_file_actions_destroy(&actions);
  close(in);
  close(err[1]);
  const auto limit = std::chrono::duration<double>(how.seconds * limit_factor);
  return {index, pid, out, err[0],
          std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit)};
}

}  // namespace

Result run(const std::string& program, const std::string& input, const Launch& how) {
  fill();
  std::FILE* in = temp();
  std::FILE* out = how.sink.empty() ? temp() : std::fopen(how.sink.c_str(), "w");
  if (out == nullptr) throw std::runtime_error("cannot open " + how.sink);
  int err[2];
  open_err(how.tty, err);
  if (how.tty != Terminal::none) set_up(err[1], how);
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  int in_ends[2];
  std::vector<Redirect> redirects = {open_in(how, input, in, err, in_ends)};
  if (how.output == Stdout::closed) redirects.push_back({1, -1, nullptr, 0});
  if (how.output == Stdout::read_only)
    redirects.push_back({1, -1, "/dev/null", O_RDONLY});
  if (how.output == Stdout::file) {
    redirects.push_back(
        {1, how.tty == Terminal::both ? err[1] : fileno(out), nullptr, 0});
  }
  redirects.push_back({2, err[1], nullptr, 0});
  std::vector<char*> argv =
      how.native ? command(program, how.args, {}) : command(program, how.args);
  pid_t pid = 0;
  pid_t waited = 0;
  int control[2] = {-1, -1};
  if (how.job == Job::none) {
    // posix_spawn rather than fork: copying a sanitized test's huge shadow mappings for
    // every run would cost more than the run itself.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const Redirect& r : redirects) {
      if (r.from >= 0) {
        posix_spawn_file_actions_adddup2(&actions, r.from, r.fd);
      } else if (r.path != nullptr) {
        posix_spawn_file_actions_addopen(&actions, r.fd, r.path, r.flags, 0);
      } else {
        posix_spawn_file_actions_addclose(&actions, r.fd);
      }
    }
    pid = waited = spawn(argv[0], argv.data(), actions, how);
    posix_spawn_file_actions_destroy(&actions);
  } else {
    if (pipe2(control, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    waited = start_job(argv.data(), redirects, err[1], how.job, control[0], pid);
    close(control[0]);
  }
  close(err[1]);
  std::fclose(in);
  Result r;
  const auto foreground = [&] { (void)!write(control[1], "f", 1); };
  const auto background = [&] { (void)!write(control[1], "b", 1); };
  const auto stopped = [&] {
    const bool stop = wait_stopped(pid);
    take_written(err[0], r.err);
    return stop;
  };
  const auto resize = [&](unsigned short columns) {
    const bool held = kill(pid, SIGSTOP) == 0 && wait_stopped(pid);
    take_written(err[0], r.err);
    set_columns(err[0], columns);
    if (held) kill(pid, SIGCONT);
  };
  const auto tick = [&] {
    // The other side hangs up once the program has read the input and waits in its next
    // read, which then fails: a read begun after the hang-up would meet the end of the
    // input instead.
    if (how.in == Stdin::hangup && in_ends[0] >= 0 && unread(in_ends[1]) == 0 &&
        reading_input(pid)) {
      close(in_ends[0]);
      close(in_ends[1]);
      in_ends[0] = in_ends[1] = -1;
    }
    return how.watch &&
           how.watch(Watched{pid, r.err, foreground, background, stopped, resize});
  };
  int status = 0;
  rusage usage{};
  bool asked = false;
  const double seconds = how.seconds * limit_factor;
  const bool killed =
      collect(pid, waited, err[0], seconds, tick, r.err, status, usage, asked);
  close(err[0]);
  for (const int fd : {in_ends[0], in_ends[1], control[1]}) {
    if (fd >= 0) close(fd);
  }
  r.stopped = killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (r.stopped && !how.stop && !asked) {
    fail_killed(program, input, seconds);
  }
  ended(r, status, usage);
  r.out = how.sink.empty() ? slurp(out) : (std::fclose(out), "");
  return r;
}

Result run(const std::string& program, const std::string& input,
           const std::string& sink) {
  Launch how;
  how.sink = sink;
  return run(program, input, how);
}

namespace {

// A directory of its own that holds a command for each of the five programs, named as
// it is, that starts it (under the emulator, if any) with its arguments; removed when
// the test ends.
struct Commands {
  std::string dir;
  std::vector<std::string> files;

  Commands() {
    char name[] = "/tmp/chain-commands-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("cannot make a directory");
    dir = name;
    for (const std::string* program :
         {&chainfull, &chainmix, &chainone, &divsplit, &triprod}) {
      std::string text = "#!/bin/sh\nexec";
      for (const std::string& word : target::emulator) text += " '" + word + "'";
      text += " '" + *program + "' \"$@\"\n";
      files.push_back(dir + program->substr(program->rfind('/')));
      std::FILE* file = std::fopen(files.back().c_str(), "w");
      if (file == nullptr) throw std::runtime_error("cannot write " + files.back());
      std::fputs(text.c_str(), file);
      std::fclose(file);
      chmod(files.back().c_str(), 0755);
    }
  }
  ~Commands() {
    for (const std::string& file : files) unlink(file.c_str());
    rmdir(dir.c_str());
  }
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;
};

}  // namespace

Result run_shell(const std::string& line) {
  static const Commands commands;
  return run("/bin/sh", "",
             Launch{.args = {"-c", "PATH='" + commands.dir + "':/usr/bin:/bin; " + line},
                    .native = true});
}

std::vector<Result> run_all(const std::string& program,
                            const std::vector<std::string>& inputs) {
  using clock = std::chrono::steady_clock;
  fill();
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  const auto width = static_cast<std::size_t>(std::max(2, 2 * usable));
  std::vector<Result> results(inputs.size());
  std::vector<Running> running;
  std::vector<pollfd> ready;
  std::size_t next = 0;
  char buf[4096];
  while (next < inputs.size() || !running.empty()) {
    for (; next < inputs.size() && running.size() < width; ++next) {
      running.push_back(start(program, inputs[next], next));
    }
    // Wait for standard error, for the nearest time limit, or a moment for a program
    // whose pipe has ended but which has not been reaped yet.
    ready.clear();
    long long wait = 100;
    for (const Running& r : running) {
      if (r.err < 0) {
        wait = std::min(wait, 1LL);
        continue;
      }
      ready.push_back({r.err, POLLIN, 0});
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          r.deadline - clock::now());
      if (!r.killed) wait = std::clamp<long long>(left.count(), 0, wait);
    }
    if (poll(ready.data(), ready.size(), static_cast<int>(wait)) > 0) {
      std::size_t k = 0;
      for (Running& r : running) {
        if (r.err < 0 || ready[k++].revents == 0) continue;
        const ssize_t n = read(r.err, buf, sizeof buf);
        if (n > 0) {
          results[r.index].err.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          close(r.err);
          r.err = -1;
        }
      }
    }
    for (std::size_t k = 0; k < running.size();) {
      Running& r = running[k];
      if (!r.killed && clock::now() >= r.deadline) r.killed = kill(r.pid, SIGKILL) == 0;
      int status = 0;
      rusage usage{};
      if (wait4(r.pid, &status, WNOHANG, &usage) != r.pid) {
        ++k;
        continue;
      }
      // What is left on standard error, which something the program started may hold.
      Result& result = results[r.index];
      if (r.err >= 0) {
        drain(r.err, result.err);
        close(r.err);
      }
      result.stopped = r.killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      if (result.stopped)
        fail_killed(program, inputs[r.index], Launch{}.seconds * limit_factor);
      ended(result, status, usage);
      result.out = contents(r.out);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  return results;
}

std::string shown(const std::string& input) {
  std::ostringstream out;
  for (const char ch : input.substr(0, 80)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      out << ch;
    } else {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
  }
  return input.size() > 80
             ? out.str() + "... (" + std::to_string(input.size()) + " bytes)"
             : out.str();
}
