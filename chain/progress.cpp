#include "progress.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "walk.hpp"

namespace chain {
namespace {

using clock = std::chrono::steady_clock;

// The budget that never runs out in practice: 2^63 - 1 values take a century.
constexpr std::int64_t endless = std::numeric_limits<std::int64_t>::max();

// Values between two looks at the clock on a terminal: a millisecond of the fastest
// walk and some ten of the slowest, so that a look, some tens of nanoseconds, costs
// nothing measurable while the status line still moves on time.
constexpr std::int64_t step = std::int64_t{1} << 20;

// The walk being counted: the program's name, its input, and when it started.
const char* name = "";
std::int64_t top_a = 0;
std::int64_t top_b = 0;
clock::time_point started{};

bool terminal = false;         // standard error is a terminal
bool shown = false;            // a status line is on it now
clock::time_point due{};       // when the status line is next written
std::uint64_t spent = 0;       // the values visited up to the last look
std::int64_t given = endless;  // the budget as it was given at the last look

// base^n, exactly if below 2^64, else nothing; for n >= 0 and base >= 0.
std::optional<std::uint64_t> power(std::uint64_t base, std::int64_t n) {
  std::uint64_t p = 1;
  for (std::int64_t k = 0; k < n; ++k) {
    if (__builtin_mul_overflow(p, base, &p)) return std::nullopt;
  }
  return p;
}

// n as printf's "%.{precision}{f, e or g}" writes it, for the format given: with
// std::to_chars, which a fortified build needs no checked variant of.
std::string formatted(double n, std::chars_format format, int precision) {
  char text[400];  // the longest fixed form of a double has 309 digits before the point
  return std::string(text,
                     std::to_chars(text, text + sizeof text, n, format, precision).ptr);
}

// n in a short form: all its digits below a million, else three significant ones, as
// in 1.05e10; "over 1e308" past the largest double.
std::string short_number(double n) {
  if (!std::isfinite(n)) return "over 1e308";
  if (n < 1e6) return formatted(n, std::chars_format::fixed, 0);
  const std::string text = formatted(n, std::chars_format::scientific, 2);  // 1.05e+10
  const std::size_t e = text.find('e');
  return text.substr(0, e + 1) + std::to_string(std::atoi(text.c_str() + e + 1));
}

// How long `seconds` is, for seconds >= 0, in the largest unit of which it is at least
// one (two of days and of years), rounded to a whole number of it that is at least 1:
// "3 s", "12 min", "5 h", "4 days" or "37 years".
std::string duration(double seconds) {
  struct Unit {
    const char* name;
    double length, next;  // its length in seconds, and how many make the next unit
  };
  constexpr double day = 86400;
  constexpr Unit units[] = {{"s", 1, 60},
                            {"min", 60, 60},
                            {"h", 3600, 48},
                            {"days", day, 730},
                            {"years", 365.25 * day, 0}};
  const Unit* u = units;
  while (u->next > 0 && std::round(seconds / u->length) >= u->next) ++u;
  return short_number(std::max(1.0, std::round(seconds / u->length))) + " " + u->name;
}

// The share of done in total as a percentage: with one decimal, cut rather than rounded
// so that it reads 100.0% only at the end, and with two significant digits below 0.1%.
std::string share(double done, double total) {
  const double percent = total > 0 ? 100 * done / total : 100;
  if (percent >= 0.1)
    return formatted(std::floor(percent * 10) / 10, std::chars_format::fixed, 1) + "%";
  return formatted(percent, std::chars_format::general, 2) + "%";
}

// Writes text on standard error as it is; a failure there is not the answer's concern.
void say(const std::string& text) {
  std::fputs(text.c_str(), stderr);
}

}  // namespace

std::int64_t budget = endless;

void look(std::int64_t low) {
  spent += static_cast<std::uint64_t>(given) - static_cast<std::uint64_t>(budget);
  given = budget = terminal ? step : endless;
  if (!terminal) return;
  const clock::time_point now = clock::now();
  if (now < due) return;
  const double seconds = std::chrono::duration<double>(now - started).count();
  const double done = static_cast<double>(spent);
  std::string line = "\r";  // appended piece by piece: g++ 12 warns on "\r" + string
  line.append(name).append(": ");
  line.append(status(done, visits_about(top_a, top_b, low), seconds)).append("\033[K");
  say(line);
  shown = true;
  due = now + std::chrono::seconds(1);
}

void passed_one_by_one(std::int64_t n, std::int64_t a, std::int64_t low) {
  for (std::int64_t k = 0; k < n; ++k) passed(values_below(a), low);
}

std::int64_t in_pieces(Sweep sweep, std::int64_t a, std::int64_t low) {
  const std::int64_t n = values_below(a);
  std::int64_t s = 0;
  for (std::int64_t from = 0; from < n; from += piece) {
    const std::int64_t to = std::min(n, from + piece);
    s = add_mod(s, sweep(a, from, to));
    passed(to - from, low);
  }
  return s;
}

std::optional<std::uint64_t> visits(std::int64_t a, std::int64_t b, std::int64_t low) {
  if (a < 1 || b < low) return 0;
  const auto x = static_cast<std::uint64_t>(b - low) + 2;
  const auto big = power(x, a);
  const auto small = power(x - 1, a);
  std::uint64_t sum = 0;
  if (!big || !small || __builtin_add_overflow(*big, *small - 1, &sum)) return {};
  return sum;
}

double visits_about(std::int64_t a, std::int64_t b, std::int64_t low) {
  if (const auto exact = visits(a, b, low)) return static_cast<double>(*exact);
  const double x = static_cast<double>(b - low) + 2;
  const double n = static_cast<double>(a);
  return std::pow(x, n) + std::pow(x - 1, n) - 1;
}

std::uint64_t visited() {
  return spent + (static_cast<std::uint64_t>(given) - static_cast<std::uint64_t>(budget));
}

void start_walk(const char* program, std::int64_t a, std::int64_t b) {
  name = program;
  top_a = a;
  top_b = b;
  terminal = isatty(STDERR_FILENO) == 1;
  started = clock::now();
  due = started + std::chrono::seconds(1);
  spent = 0;
  given = budget = terminal ? step : endless;
}

void end_walk() {
  if (shown) say("\r\033[K");
  shown = false;
}

std::string status(double done, double total, double seconds) {
  const double left = (total - done) / (done / seconds);
  std::string text = share(done, total) + " of " + short_number(total) + " values";
  if (std::isfinite(left)) text += ", about " + duration(left) + " left";
  return text;
}

}  // namespace chain
