#include "run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "target.hpp"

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

// Reads the child's standard error from fd until the child ends, killing it once it has
// run for `seconds`; reaps it into status and usage. Returns whether it was killed.
// Between reads it looks whether the child has ended while something it started still
// holds the pipe open.
bool collect(pid_t pid, int fd, double seconds, std::string& text, int& status,
             rusage& usage) {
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
    if (left <= 0 && !killed) killed = kill(pid, SIGKILL) == 0;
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
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      reaped = true;
      break;
    }
  }
  fcntl(fd, F_SETFL, O_NONBLOCK);
  for (ssize_t n = 0; (n = read(fd, buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (!reaped && wait4(pid, &status, 0, &usage) != pid) {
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

}  // namespace

Result run(const std::string& program, const std::string& input, const Launch& how) {
  fill();
  std::FILE* in = temp();
  std::FILE* out = how.sink.empty() ? temp() : std::fopen(how.sink.c_str(), "w");
  if (out == nullptr) throw std::runtime_error("cannot open " + how.sink);
  int err[2];
  open_err(how.tty, err);
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  // posix_spawn rather than fork: copying a sanitized test's huge shadow mappings for
  // every run would cost more than the run itself.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (how.in == Stdin::text) posix_spawn_file_actions_adddup2(&actions, fileno(in), 0);
  if (how.in == Stdin::closed) posix_spawn_file_actions_addclose(&actions, 0);
  if (how.in == Stdin::directory) {
    posix_spawn_file_actions_addopen(&actions, 0, "/", O_RDONLY | O_DIRECTORY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions,
                                   how.tty == Terminal::both ? err[1] : fileno(out), 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // A program built for another machine runs under the emulator, with its own path
  // and arguments after the emulator's.
  std::vector<char*> argv;
  argv.reserve(target::emulator.size() + how.args.size() + 2);
  for (const std::string& word : target::emulator) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : how.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = spawn(argv[0], argv.data(), actions, how);
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  std::fclose(in);
  Result r;
  int status = 0;
  rusage usage{};
  const double seconds = how.seconds * target::slowdown;
  const bool killed = collect(pid, err[0], seconds, r.err, status, usage);
  close(err[0]);
  r.stopped = killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (r.stopped && !how.stop) {
    ADD_FAILURE() << program << " <<< '" << shown(input) << "' still running after "
                  << seconds << " s: killed";
  }
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.rss = usage.ru_maxrss;
  r.out = how.sink.empty() ? slurp(out) : (std::fclose(out), "");
  return r;
}

Result run(const std::string& program, const std::string& input,
           const std::string& sink) {
  Launch how;
  how.sink = sink;
  return run(program, input, how);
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
