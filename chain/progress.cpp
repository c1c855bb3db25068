#include "progress.hpp"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <initializer_list>
#include <limits>

#include "error.hpp"

namespace chain {
namespace {

using clock = std::chrono::steady_clock;

// The budget given where no status line is shown: the largest, spent only after
// 2^63 - 1 values.
constexpr std::int64_t endless = std::numeric_limits<std::int64_t>::max();

// Values between two looks at the clock on a terminal: enough for a look's cost to be
// lost among them, few enough for the line to move on about once a second even in the
// slowest walk per value (what a look costs: docs/performance.md).
constexpr std::int64_t budget_per_look = std::int64_t{1} << 20;

// A time between two looks in which the process ran for this many seconds less than the
// clock moved on is one in which it was stopped (Ctrl-Z), rather than one in which it
// waited for a processor: only the time it ran then counts towards the rate.
constexpr double stop_seconds = 0.5;

// The width taken for a terminal that gives none.
constexpr std::size_t default_columns = 80;

// The longest time left given as a figure, in years; beyond it, "more than 1000 years".
constexpr double longest_years = 1000;

// A year in seconds.
constexpr double year = 365.25 * 86400;

// The state of the status line, all of it, kept from one look to the next. The walk
// reports through count_visits() alone, so that its loops carry no argument for the
// progress; what the progress needs between two reports therefore lives here, set by
// start_walk(), moved on by budget_spent() and read by visited() and end_walk().

// The input of the walk being counted.
std::int64_t top_a = 0;
std::int64_t top_b = 0;

bool terminal = false;  // standard error is a terminal
// A status line is on the terminal, on the cursor's row, with the cursor at its start;
// read by the signal handlers too.
volatile std::sig_atomic_t shown = 0;
clock::time_point due{};   // when the status line is next written
clock::time_point last{};  // the time of the last look
double last_cpu = 0;       // the processor time spent up to the last look, in s
double active = 0;         // the seconds the walk has run, less those it was stopped
std::uint64_t visited_before = 0;     // the values visited up to the last look
std::int64_t budget_given = endless;  // the budget as it was given at the last look

// base^n, exactly if below 2^64, else nothing; for n >= 0 and base >= 0.
std::optional<std::uint64_t> power(std::uint64_t base, std::int64_t n) {
  std::uint64_t p = 1;
  for (std::int64_t k = 0; k < n; ++k) {
    if (__builtin_mul_overflow(p, base, &p)) return std::nullopt;
  }
  return p;
}

// n as printf's "%.{precision}{f or e}" writes it, for the format given: with
// std::to_chars, which a fortified build needs no checked variant of. For |n| < 1e30.
std::string formatted(double n, std::chars_format format, int precision) {
  char text[64];
  return std::string(text,
                     std::to_chars(text, text + sizeof text, n, format, precision).ptr);
}

// n with no decimals, for |n| < 1e30.
std::string whole(double n) {
  return formatted(n, std::chars_format::fixed, 0);
}

// A count in a short form: all its digits below a million, else three significant ones
// and the power of ten, as in 1.05e10 or 2.00e558.
std::string short_number(Count c) {
  if (c.n < 1e6) return whole(std::round(c.n));
  double e = std::floor(c.lg);
  double m = std::round(std::pow(10, c.lg - e) * 100) / 100;
  if (m >= 10) m /= 10, e += 1;
  return formatted(m, std::chars_format::fixed, 2) + "e" + whole(e);
}

// How long `seconds` is, for seconds >= 0, in the largest unit of which it is at least
// one (two of days and of years), rounded to a whole number of it that is at least 1,
// hours with the minutes beside them: "about 3 s left", "about 12 min left", "about 4 h
// 12 min left", "about 5 h left", "about 4 days left" or "about 37 years left"; past
// 1000 years (infinity too), "more than 1000 years left".
std::string time_left(double seconds) {
  if (!(seconds <= longest_years * year)) return "more than 1000 years left";
  struct Unit {
    const char* name;
    double length, next;  // its length in seconds, and how many make the next unit
  };
  constexpr double day = 86400;
  constexpr Unit units[] = {{"s", 1, 60},
                            {"min", 60, 60},
                            {"h", 3600, 48},
                            {"days", day, 730},
                            {"years", year, 0}};
  const Unit* u = units;
  while (u->next > 0 && std::round(seconds / u->length) >= u->next) ++u;
  if (u->length == 3600) {
    const double minutes = std::round(seconds / 60);
    const double hours = std::floor(minutes / 60);
    const double rest = minutes - 60 * hours;
    std::string text = "about ";
    text.append(whole(hours)).append(" h");
    if (rest > 0) text.append(" ").append(whole(rest)).append(" min");
    return text.append(" left");
  }
  const double n = std::max(1.0, std::round(seconds / u->length));
  return "about " + whole(n) + " " + u->name + " left";
}

// The share of done values in total as a percentage, for 0 <= done <= total: cut rather
// than rounded, so that it reads 100.0% only at the end and never more than is done; with
// one decimal from 0.1% up, with two significant digits below, as in 0.018%, 0.00057%
// or 3.1e-101%; 0% before any value.
std::string share(double done, Count total) {
  if (done <= 0) return "0%";
  const double percent = 100 * done / total.n;
  if (percent >= 0.1) {
    const double cut = std::floor(std::min(percent, 100.0) * 10) / 10;
    return formatted(cut, std::chars_format::fixed, 1) + "%";
  }
  // Past the range of a double (or nearly), from the logarithms.
  const double lg =
      percent > 1e-290 ? std::log10(percent) : 2 + std::log10(done) - total.lg;
  double e = std::floor(lg);
  double m = std::floor(std::pow(10, lg - e) * 10) / 10;
  if (m >= 10) m = 1, e += 1;
  if (e >= -4) {
    const int decimals = 1 - static_cast<int>(e);
    return formatted(m * std::pow(10, e), std::chars_format::fixed, decimals) + "%";
  }
  return formatted(m, std::chars_format::fixed, 1) + "e" + whole(e) + "%";
}

// The processor time this process has spent, in seconds, which stands still while it is
// stopped.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The width of the terminal on standard error, asked afresh so that a resize is seen,
// or default_columns when it gives none.
std::size_t columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return default_columns;
}

// Whether the process may write on the terminal of standard error: its process group is
// the terminal's foreground group, or the terminal is not its controlling terminal and
// so has no foreground group for it. A job in the background writes nothing.
bool in_foreground() {
  const pid_t group = tcgetpgrp(STDERR_FILENO);
  return group == -1 || group == getpgrp();
}

// Writes text on standard error as it is, in one write, which a signal handler's
// erase cannot split; a failure there is not the answer's concern.
void say(const std::string& text) {
  (void)!write(STDERR_FILENO, text.data(), text.size());
}

// What erases the status line from the cursor, at its start: a carriage return and the
// erase to the end of the screen, which covers every row that a terminal narrowed under
// the line has wrapped it onto.
constexpr char erase[] = "\r\x1b[J";

// Shows text, shorter than the terminal's width, as the status line in place of the
// one shown: a carriage return, the text, the erase of what is left after it of the
// old line, and a carriage return, so that the cursor waits at the start of the line;
// an empty text erases the line.
void put(const std::string& text) {
  if (text.empty()) {
    if (shown != 0) say(erase);
    shown = 0;
    return;
  }
  shown = 1;  // first, so that a signal arriving in the write erases what it wrote
  std::string line = "\r";
  line.append(text).append("\x1b[J\r");
  say(line);
}

// The signals on which the line is erased before the program ends as the signal ends it:
// an interrupt (Ctrl-C), a quit (Ctrl-\\), a termination and a hang-up.
constexpr int ending[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// The dispositions the signals had before start_walk(), ending's and then SIGTSTP's.
struct sigaction kept[std::size(ending) + 1];

// Whether the handlers of this walk are in place.
bool handling = false;

// Erases the line if one is shown and the process is in the foreground, from a signal
// handler: with async-signal-safe calls alone, errno left as it was.
void erase_from_handler() {
  const int err = errno;
  if (shown != 0 && in_foreground()) (void)!write(STDERR_FILENO, erase, sizeof erase - 1);
  shown = 0;
  errno = err;
}

// The handler of the ending signals, installed to run once and undeferred: erases the
// line, then raises the signal again, which its default disposition now carries out.
void end_on(int signal) {
  erase_from_handler();
  std::raise(signal);
}

// The handler of a stop from the terminal (Ctrl-Z): erases the line, stops as the
// default disposition does and, once continued, handles the next stop again.
void stop_on(int signal) {
  erase_from_handler();
  struct sigaction stop {};
  struct sigaction mine {};
  stop.sa_handler = SIG_DFL;
  sigaction(signal, &stop, &mine);
  std::raise(signal);  // returns once the process is continued
  // cppcheck-suppress unreachableCode
  sigaction(signal, &mine, nullptr);
}

// Installs handler for signal with flags, unless the signal is ignored, as a job in the
// background of a shell without job control is started; keeps the old disposition.
void handle(int signal, void (*handler)(int), unsigned flags, struct sigaction& old) {
  struct sigaction mine {};
  mine.sa_handler = handler;
  mine.sa_flags = static_cast<int>(flags);
  sigemptyset(&mine.sa_mask);
  sigaction(signal, nullptr, &old);
  if (old.sa_handler != SIG_IGN) sigaction(signal, &mine, nullptr);
}

}  // namespace

std::int64_t visit_budget = endless;

void budget_spent(std::int64_t last_b) {
  visited_before +=
      static_cast<std::uint64_t>(budget_given) - static_cast<std::uint64_t>(visit_budget);
  budget_given = visit_budget = terminal ? budget_per_look : endless;
  if (!terminal) return;
  const clock::time_point now = clock::now();
  const double cpu = cpu_seconds();
  const double wall = std::chrono::duration<double>(now - last).count();
  const double ran = cpu - last_cpu;
  active += wall - ran > stop_seconds ? ran : wall;
  last = now;
  last_cpu = cpu;
  if (now < due) return;
  due = now + std::chrono::seconds(1);
  if (!in_foreground()) {
    shown = 0;  // the shell has moved the cursor on from the row of the line
    return;
  }
  put(status(io::program_name, static_cast<double>(visited_before),
             visits_about(top_a, top_b, last_b), active, columns()));
}

void count_levels_one_by_one(std::int64_t n, std::int64_t a, std::int64_t last_b) {
  for (std::int64_t k = 0; k < n; ++k) count_visits(std::int64_t{1} << a, last_b);
}

std::optional<std::uint64_t> visits(std::int64_t a, std::int64_t b, std::int64_t last_b) {
  if (a < 1 || b < last_b) return 0;
  const auto x = static_cast<std::uint64_t>(b - last_b) + 2;
  const auto big = power(x, a);
  const auto small = power(x - 1, a);
  std::uint64_t sum = 0;
  if (!big || !small || __builtin_add_overflow(*big, *small - 1, &sum)) return {};
  return sum;
}

Count visits_about(std::int64_t a, std::int64_t b, std::int64_t last_b) {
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
  return visited_before + (static_cast<std::uint64_t>(budget_given) -
                           static_cast<std::uint64_t>(visit_budget));
}

void start_walk(std::int64_t a, std::int64_t b) {
  top_a = a;
  top_b = b;
  terminal = isatty(STDERR_FILENO) == 1;
  last = clock::now();
  last_cpu = terminal ? cpu_seconds() : 0;
  due = last + std::chrono::seconds(1);
  active = 0;
  shown = 0;
  visited_before = 0;
  budget_given = visit_budget = terminal ? budget_per_look : endless;
  if (!terminal || handling) return;
  for (std::size_t k = 0; k < std::size(ending); ++k) {
    handle(ending[k], end_on, SA_RESETHAND | SA_NODEFER, kept[k]);
  }
  handle(SIGTSTP, stop_on, SA_RESTART | SA_NODEFER, kept[std::size(ending)]);
  handling = true;
}

void end_walk() {
  if (shown != 0 && in_foreground()) put("");
  shown = 0;
  if (!handling) return;
  for (std::size_t k = 0; k < std::size(ending); ++k) {
    sigaction(ending[k], &kept[k], nullptr);
  }
  sigaction(SIGTSTP, &kept[std::size(ending)], nullptr);
  handling = false;
}

std::string status(const std::string& program, double done, Count total, double seconds,
                   std::size_t width) {
  const std::string percent = share(done, total);
  std::string left;
  if (done > 0 && seconds > 0) {
    left = ", " + time_left((total.n - done) * (seconds / done));
  }
  const std::string named = program + ": " + percent;
  std::string whole_line = named;
  whole_line.append(" of ").append(short_number(total)).append(" values").append(left);
  std::string no_total = named;
  no_total.append(left);
  for (const std::string* text : std::initializer_list<const std::string*>{
           &whole_line, &no_total, &named, &percent}) {
    if (text->size() < width) return *text;
  }
  return "";
}

}  // namespace chain
