// measure RUNS INPUT PROGRAM...: runs every PROGRAM RUNS times with INPUT on standard
// input, taking turns so that a noisy machine slows them alike, and prints one line per
// program: "median_seconds peak_rss_kib first_output_line". Exits 1 if any run fails.
// A PROGRAM written pty:PATH runs PATH with its standard error on a new pseudo-terminal,
// as at a prompt; what it writes there, some 70 bytes a second, is left unread: far
// less than the terminal holds.

#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What one run of a program took, and what it printed first.
struct Run {
  double seconds = 0;
  long rss = 0;
  std::string line;
  bool ok = false;
};

// The first line of everything readable from fd; reads to the end so the writer never
// blocks.
std::string first_line(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n = 0;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    text.append(buf, static_cast<std::size_t>(n));
  return text.substr(0, text.find('\n'));
}

Run once(const char* program, const std::string& input) {
  int in[2];
  int out[2];
  int tty[2] = {-1, -1};  // the master and the slave of the pseudo-terminal, if any
  const std::string pty = "pty:";
  const bool terminal = std::string(program).rfind(pty, 0) == 0;
  if (terminal) program += pty.size();
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  if (terminal && openpty(&tty[0], &tty[1], nullptr, nullptr, nullptr) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0), dup2(out[1], 1);
    if (terminal) dup2(tty[1], 2), close(tty[0]), close(tty[1]);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]), close(out[1]);
  if (terminal) close(tty[1]);
  const bool sent =
      write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(in[1]);
  Run r;
  r.line = first_line(out[0]);
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.rss = usage.ru_maxrss;
  if (terminal) close(tty[0]);
  r.ok = sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: measure RUNS INPUT PROGRAM...\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string input = std::string(argv[2]) + "\n";
  const auto programs = static_cast<std::size_t>(argc - 3);
  std::vector<std::vector<Run>> all(programs);
  for (int k = 0; k < runs; ++k) {
    for (std::size_t p = 0; p < programs; ++p) {
      all[p].push_back(once(argv[3 + p], input));
      if (!all[p].back().ok) {
        std::fprintf(stderr, "measure: %s failed on '%s'\n", argv[3 + p], argv[2]);
        return 1;
      }
    }
  }
  for (auto& v : all) {
    std::sort(v.begin(), v.end(),
              [](const Run& x, const Run& y) { return x.seconds < y.seconds; });
    long rss = 0;
    for (const Run& r : v) rss = std::max(rss, r.rss);
    std::printf("%.6f %ld %s\n", v[v.size() / 2].seconds, rss, v.front().line.c_str());
  }
}
