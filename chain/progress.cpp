#include "progress.hpp"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>

#include "error.hpp"

namespace chain {
namespace {

using clock = std::chrono::steady_clock;

// The budget where no line is shown, spent only after 2^63 - 1 values.
constexpr std::int64_t endless = std::numeric_limits<std::int64_t>::max();
// Values between two looks at the clock: enough to hide a look's cost, few enough for
// the line to move about once a second in the slowest walk.
constexpr std::int64_t budget_per_look = std::int64_t{1} << 20;
// Running this much less than the clock moved is a stop (Ctrl-Z), not a wait for a
// processor: only the time run then counts.
constexpr double stop_seconds = 0.5;
// Erases the line from its start, with every row a narrowed terminal wrapped it onto.
constexpr char erase[] = "\r\x1b[J";
// The signals on which the line is erased: those that end the program, and the stop.
constexpr int signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};

// What the line needs from one look to the next; the walk reports through count_visits().
struct Progress {
  std::int64_t a = 0, b = 0;            // the walk being counted
  bool terminal = false;                // standard error is a terminal
  clock::time_point due{}, last{};      // when the line is next written; the last look
  double last_cpu = 0;                  // the processor seconds spent up to the last look
  double active = 0;                    // the seconds the walk ran, less those stopped
  std::uint64_t visited_before = 0;     // the values visited up to the last look
  std::int64_t budget_given = endless;  // the budget given at the last look
} state;
// A line is shown on the cursor's row with the cursor at its start; read by the handlers.
volatile std::sig_atomic_t shown = 0;
struct sigaction kept[std::size(signals)];  // the dispositions before start_walk()
bool handling = false;                      // this walk's handlers are in place

// base^n if below 2^64, else nothing; for n >= 0.
std::optional<std::uint64_t> exact_power(std::uint64_t base, std::int64_t n) {
  std::uint64_t p = 1;
  for (std::int64_t k = 0; k < n; ++k) {
    if (__builtin_mul_overflow(p, base, &p)) return std::nullopt;
  }
  return p;
}

// The processor seconds this process has spent, which stand still while it is stopped.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The width of standard error's terminal, asked afresh to see a resize; 80 if none.
std::size_t columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Whether the process is in the foreground of standard error's terminal, or that is not
// its controlling terminal: a job in the background writes nothing.
bool in_foreground() {
  const pid_t group = tcgetpgrp(STDERR_FILENO);
  return group == -1 || group == getpgrp();
}

// Erases the line if one is shown and the process may write on the terminal, and marks
// it gone; async-signal-safe.
void erase_line() {
  if (shown != 0 && in_foreground()) (void)!write(STDERR_FILENO, erase, sizeof erase - 1);
  shown = 0;
}

// Shows text, shorter than the terminal's width, in place of the line, the cursor left
// at its start, in one write that a handler's erase cannot split; "" erases the line.
void put(const std::string& text) {
  if (text.empty()) return erase_line();
  shown = 1;  // first, so that a signal arriving in the write erases what it wrote
  const std::string line = "\r" + text + "\x1b[J\r";
  (void)!write(STDERR_FILENO, line.data(), line.size());
}

// Erases the line, then does what the default disposition does, and after a stop
// handles the next signal again; errno is left as it was.
void on_signal(int signal) {
  const int err = errno;
  erase_line();
  struct sigaction fallback {};
  struct sigaction mine {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, &mine);
  std::raise(signal);  // returns only once a stopped process is continued
  // cppcheck-suppress unreachableCode
  sigaction(signal, &mine, nullptr);
  errno = err;
}

}  // namespace

std::int64_t visit_budget = endless;

void budget_spent(std::int64_t last_b) {
  state.visited_before = visited();
  state.budget_given = visit_budget = state.terminal ? budget_per_look : endless;
  if (!state.terminal) return;
  const clock::time_point now = clock::now();
  const double cpu = cpu_seconds();
  const double wall = std::chrono::duration<double>(now - state.last).count();
  const double ran = cpu - state.last_cpu;
  state.active += wall - ran > stop_seconds ? ran : wall;
  state.last = now;
  state.last_cpu = cpu;
  if (now < state.due) return;
  state.due = now + std::chrono::seconds(1);
  if (!in_foreground()) {
    shown = 0;  // the shell has moved the cursor on from the line's row
    return;
  }
  put(status(io::program_name, static_cast<double>(state.visited_before),
             visits_about(state.a, state.b, last_b), state.active, columns()));
}

void count_levels_one_by_one(std::int64_t n, std::int64_t a, std::int64_t last_b) {
  for (std::int64_t k = 0; k < n; ++k) count_visits(std::int64_t{1} << a, last_b);
}

std::optional<std::uint64_t> visits(std::int64_t a, std::int64_t b, std::int64_t last_b) {
  if (a < 1 || b < last_b) return 0;
  const auto x = static_cast<std::uint64_t>(b - last_b) + 2;
  const auto big = exact_power(x, a);
  const auto small = exact_power(x - 1, a);
  std::uint64_t sum = 0;
  if (!big || !small || __builtin_add_overflow(*big, *small - 1, &sum)) return {};
  return sum;
}

Total visits_about(std::int64_t a, std::int64_t b, std::int64_t last_b) {
  if (const auto exact = visits(a, b, last_b)) {
    const auto n = static_cast<double>(*exact);
    return {n, std::log10(n)};
  }
  // x^a (1 + (1 - 1/x)^a), the - 1 lost beside 2^64 or more.
  const double x = static_cast<double>(b - last_b) + 2;
  const double n = static_cast<double>(a);
  return {std::pow(x, n) + std::pow(x - 1, n) - 1,
          n * std::log10(x) + std::log10(1 + std::pow(1 - 1 / x, n))};
}

std::uint64_t visited() {
  return state.visited_before + (static_cast<std::uint64_t>(state.budget_given) -
                                 static_cast<std::uint64_t>(visit_budget));
}

void start_walk(std::int64_t a, std::int64_t b) {
  const bool terminal = isatty(STDERR_FILENO) == 1;
  const clock::time_point now = clock::now();
  state = {
      a, b, terminal, now + std::chrono::seconds(1), now, terminal ? cpu_seconds() : 0};
  shown = 0;
  visit_budget = state.budget_given = terminal ? budget_per_look : endless;
  if (!state.terminal || handling) return;
  struct sigaction mine {};
  mine.sa_handler = on_signal;
  mine.sa_flags = SA_RESTART | SA_NODEFER;
  sigemptyset(&mine.sa_mask);
  for (std::size_t k = 0; k < std::size(signals); ++k) {
    // An ignored signal stays ignored, as in a job of a shell without job control.
    sigaction(signals[k], nullptr, &kept[k]);
    if (kept[k].sa_handler != SIG_IGN) sigaction(signals[k], &mine, nullptr);
  }
  handling = true;
}

void end_walk() {
  erase_line();
  if (!handling) return;
  for (std::size_t k = 0; k < std::size(signals); ++k)
    sigaction(signals[k], &kept[k], nullptr);
  handling = false;
}

}  // namespace chain
