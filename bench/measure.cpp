// measure RUNS INPUT PROGRAM... [+ INPUT PROGRAM...]...: runs every PROGRAM RUNS times
// with the INPUT before it on standard input, taking turns so that a noisy machine slows
// them alike, and prints one line per program, in the order given: "median_seconds
// peak_rss_kib first_output_line". Exits 1 if any run fails.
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

// One program to run and the input to give it.
struct Job {
  const char* program;
  std::string input;
};

// The jobs of the arguments after RUNS: an input, its programs, and after each "+" the
// next input and its programs. Empty if a group lacks an input or a program.
std::vector<Job> jobs(int argc, char** argv) {
  std::vector<Job> out;
  for (int k = 2; k < argc;) {
    const std::string input = std::string(argv[k++]) + "\n";
    const std::size_t before = out.size();
    for (; k < argc && std::string(argv[k]) != "+"; ++k) out.push_back({argv[k], input});
    if (out.size() == before) return {};
    ++k;  // past the "+"
  }
  return out;
}

int main(int argc, char** argv) {
  const std::vector<Job> all = argc < 4 ? std::vector<Job>{} : jobs(argc, argv);
  if (all.empty()) {
    std::fprintf(stderr,
                 "usage: measure RUNS INPUT PROGRAM... [+ INPUT PROGRAM...]...\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  std::vector<std::vector<Run>> times(all.size());
  for (int k = 0; k < runs; ++k) {
    for (std::size_t p = 0; p < all.size(); ++p) {
      times[p].push_back(once(all[p].program, all[p].input));
      if (!times[p].back().ok) {
        std::fprintf(stderr, "measure: %s failed on '%s'\n", all[p].program,
                     all[p].input.substr(0, all[p].input.size() - 1).c_str());
        return 1;
      }
    }
  }
  for (auto& v : times) {
    std::sort(v.begin(), v.end(),
              [](const Run& x, const Run& y) { return x.seconds < y.seconds; });
    long rss = 0;
    for (const Run& r : v) rss = std::max(rss, r.rss);
    std::printf("%.6f %ld %s\n", v[v.size() / 2].seconds, rss, v.front().line.c_str());
  }
}
