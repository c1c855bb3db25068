// The wording of the status line that progress.cpp shows, from the counts and the time.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "progress.hpp"

namespace chain {
namespace {

constexpr double year = 365.25 * 86400;

// n with `decimals` decimals as printf's "%.*f" writes it, for |n| < 1e30; by to_chars,
// which a fortified build has no checked variant of.
std::string fixed(double n, int decimals) {
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, n, std::chars_format::fixed, decimals);
  return std::string(text, end.ptr);
}

// All the digits of c below a million, else three significant ones and the power of ten
// (1.05e10, 2.00e558).
std::string short_number(Total c) {
  if (c.n < 1e6) return fixed(std::round(c.n), 0);
  double e = std::floor(c.lg);
  double m = std::round(std::pow(10, c.lg - e) * 100) / 100;
  if (m >= 10) m /= 10, e += 1;
  return fixed(m, 2) + "e" + fixed(e, 0);
}

// "about N UNIT left" for seconds >= 0, in the largest of s, min, h (with its minutes),
// days and years of which N rounds to at least 1 (2 days, 2 years); past 1000 years or
// infinite, "more than 1000 years left".
std::string time_left(double seconds) {
  if (!(seconds <= 1000 * year)) return "more than 1000 years left";
  struct Unit {
    const char* name;
    double length, next;  // in seconds, and how many of it make the next unit
  };
  constexpr Unit units[] = {{"s", 1, 60},
                            {"min", 60, 60},
                            {"h", 3600, 48},
                            {"days", 86400, 730},
                            {"years", year, 0}};
  const Unit* u = units;
  while (u->next > 0 && std::round(seconds / u->length) >= u->next) ++u;
  if (u->length == 3600) {
    const double minutes = std::round(seconds / 60);
    const double hours = std::floor(minutes / 60);
    const double rest = minutes - 60 * hours;
    std::string text = "about " + fixed(hours, 0) + " h";
    if (rest > 0) text.append(" ").append(fixed(rest, 0)).append(" min");
    return text.append(" left");
  }
  const double n = std::max(1.0, std::round(seconds / u->length));
  return "about " + fixed(n, 0) + " " + u->name + " left";
}

// done's share of total in percent, cut so that it never shows more than is done: one
// decimal from 0.1% up, two significant digits below (0.018%, 3.1e-101%); "0%" before
// any value. For 0 <= done <= total.
std::string share(double done, Total total) {
  if (done <= 0) return "0%";
  const double percent = 100 * done / total.n;
  if (percent >= 0.1) {
    const double cut = std::floor(std::min(percent, 100.0) * 10) / 10;
    return fixed(cut, 1) + "%";
  }
  // From the logarithms where the share is at the edge of a double's range.
  const double lg =
      percent > 1e-290 ? std::log10(percent) : 2 + std::log10(done) - total.lg;
  double e = std::floor(lg);
  double m = std::floor(std::pow(10, lg - e) * 10) / 10;
  if (m >= 10) m = 1, e += 1;
  if (e >= -4) {
    const int decimals = 1 - static_cast<int>(e);
    return fixed(m * std::pow(10, e), decimals) + "%";
  }
  return fixed(m, 1) + "e" + fixed(e, 0) + "%";
}

}  // namespace

std::string status(const std::string& program, double done, Total total, double seconds,
                   std::size_t width) {
  const std::string percent = share(done, total);
  const std::string left = done > 0 && seconds > 0
                               ? ", " + time_left((total.n - done) * (seconds / done))
                               : "";
  const std::string named = program + ": " + percent;
  const std::string full = named + " of " + short_number(total) + " values" + left;
  const std::string no_total = named + left;
  for (const std::string* text : {&full, &no_total, &named, &percent}) {
    if (text->size() < width) return *text;
  }
  return "";
}

}  // namespace chain
