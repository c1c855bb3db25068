// The progress of chainfull's and chainmix's walks: the number of values a walk visits,
// the status line's wording and its fitting to a width, and the programs run with
// standard error on a pseudo-terminal, where a walk of some seconds shows a status that
// rises, fits the window, discounts a stop, keeps quiet in the background and is erased
// before the answer, while a pipe, a quick walk and the programs that answer at once
// write nothing there. The walks that must end are chosen from the pace this machine
// shows, and the others are watched until what must show has shown, so that a loaded
// machine or an emulator changes nothing but the time the tests take.

#include "progress.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "expect.hpp"
#include "oracle.hpp"
#include "run.hpp"
#include "screen.hpp"

namespace {

using namespace chain;

// The values the walk of (a, b) visits, for a last level `last_b`, by the recursion: 2^a
// at level b, then below every value with c set bits the walk of (c, b - 1), C(a, c) of
// them; none when a = 0 or b < last_b. Below 2^64 for (b + 1)^a < 2^62, as in the tests.
std::uint64_t recount(std::int64_t a, std::int64_t b, std::int64_t last_b) {
  if (a == 0 || b < last_b) return 0;
  std::uint64_t n = std::uint64_t{1} << a;
  std::uint64_t choose = 1;  // C(a, c)
  for (std::int64_t c = 0; c <= a; ++c) {
    n += choose * recount(c, b - 1, last_b);
    choose =
        choose * static_cast<std::uint64_t>(a - c) / static_cast<std::uint64_t>(c + 1);
  }
  return n;
}

TEST(Visits, MatchTheRecursion) {
  for (std::int64_t last_b = 1; last_b <= 2; ++last_b) {
    for (std::int64_t a = 0; a <= 12; ++a) {
      for (std::int64_t b = 0; b <= 9; ++b) {
        EXPECT_EQ(visits(a, b, last_b), recount(a, b, last_b))
            << "a = " << a << ", b = " << b << ", last_b = " << last_b;
      }
    }
  }
  EXPECT_EQ(visits(3, 2, 1), 34u);
  EXPECT_EQ(visits(3, 2, 2), 8u);
}

// Near 2^64 the exact count gives way to a floating-point one: past it through the
// power and through the sum of the two powers, and past the largest double, up to the
// largest a and b.
TEST(Visits, PastTwoToTheSixtyFourInFloatingPoint) {
  struct Case {
    std::int64_t a, b, last_b;
    std::optional<std::uint64_t> exact;
    double lg;  // log10 of x^a + (x - 1)^a - 1, worked out to 50 digits apart
  };
  const std::int64_t top = INT64_MAX;
  const std::vector<Case> cases = {
      {40, 2, 1, 12157666558568556576u, 19.084850228063101},
      {41, 2, 1, std::nullopt, 19.561971469690563},
      {1, top, 1, 18446744073709551614u, 19.265919722494796},
      {2, 4294967296 - 2, 1, std::nullopt, 19.566949717855426},
      {62, 3, 2, std::nullopt, 29.581517792624321},
      {62, 1000000000, 1, std::nullopt, 558.30103000912711},
      {62, top, 1, std::nullopt, 1176.1241930591745},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("a = " + std::to_string(c.a) + ", b = " + std::to_string(c.b));
    EXPECT_EQ(visits(c.a, c.b, c.last_b), c.exact);
    const Total about = visits_about(c.a, c.b, c.last_b);
    EXPECT_NEAR(about.lg, c.lg, 1e-12 * c.lg);
    if (c.lg < 308) {
      EXPECT_NEAR(std::log10(about.n), c.lg, 1e-12 * c.lg);
    } else {
      EXPECT_EQ(about.n, std::numeric_limits<double>::infinity());
    }
  }
}

// The trace builds write one line per value visited: as many as visits() counts.
TEST(Visits, AsManyAsTheTraceLines) {
  for (const std::string input : {"3 2", "5 3", "9 2", "17 1", "1 300"}) {
    for (const auto& [program, last_b] :
         {std::pair{chainfull_trace, 1}, {chainmix_trace, 2}}) {
      SCOPED_TRACE(named(program) + " <<< '" + input + "'");
      const Result r = run(program, input, Launch{.seconds = 60});
      const auto a = std::stoll(input), b = std::stoll(input.substr(input.find(' ')));
      EXPECT_EQ(static_cast<std::uint64_t>(std::count(r.err.begin(), r.err.end(), '\n')),
                visits(a, b, last_b));
    }
  }
}

TEST(Status, ReadsAsAPersonReadsIt) {
  struct Case {
    double done;
    Total total;
    double seconds;
    std::string want;  // after "chainfull: "
  };
  const double day = 86400, year = 365.25 * day;
  const auto of = [](double n) { return Total{n, std::log10(n)}; };
  const std::vector<Case> cases = {
      {1e9, of(4e9), 10, "25.0% of 4.00e9 values, about 30 s left"},
      {3.906e9, of(1.05e10), 1.774, "37.2% of 1.05e10 values, about 3 s left"},
      {1, of(60.4), 1, "1.6% of 60 values, about 59 s left"},
      {1, of(60.6), 1, "1.6% of 61 values, about 1 min left"},
      {1, of(3541), 1, "0.028% of 3541 values, about 59 min left"},
      {1, of(3571), 1, "0.028% of 3571 values, about 1 h left"},
      {1, of(5401), 1, "0.018% of 5401 values, about 1 h 30 min left"},
      {1, of(1 + 47.4 * 3600), 1, "0.00058% of 170641 values, about 47 h 24 min left"},
      {1, of(1 + 48 * 3600), 1, "0.00057% of 172801 values, about 2 days left"},
      {1, of(1 + 729 * day), 1, "1.5e-6% of 6.30e7 values, about 729 days left"},
      {1, of(1 + 730 * day), 1, "1.5e-6% of 6.31e7 values, about 2 years left"},
      {1, of(1 + 999 * year), 1, "3.1e-9% of 3.15e10 values, about 999 years left"},
      {1, of(1 + 1001 * year), 1, "3.1e-9% of 3.16e10 values, more than 1000 years left"},
      {1, of(1e95 * year), 1, "3.1e-101% of 3.16e102 values, more than 1000 years left"},
      {1e9, visits_about(62, 1000000000, 1), 60,
       "4.9e-548% of 2.00e558 values, more than 1000 years left"},
      {1e9, visits_about(62, INT64_MAX, 1), 60,
       "7.5e-1166% of 1.33e1176 values, more than 1000 years left"},
      {9996, of(10000), 1, "99.9% of 10000 values, about 1 s left"},
      {999999, of(1e6), 1, "99.9% of 1.00e6 values, about 1 s left"},
      {4e9, of(4e9), 1, "100.0% of 4.00e9 values, about 1 s left"},
      {1, of(1000), 1, "0.1% of 1000 values, about 17 min left"},
      {1, of(9.9951e9), 1e-9, "1.0e-8% of 1.00e10 values, about 10 s left"},
      {0, of(4e9), 1, "0% of 4.00e9 values"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status("chainfull", c.done, c.total, c.seconds, 80), "chainfull: " + c.want)
        << c.done << " of 10^" << c.total.lg << " in " << c.seconds << " s";
  }
}

// On a narrow terminal the line gives up the total first, then the time left, then the
// program's name, and is never as wide as the terminal, so that it never wraps.
TEST(Status, FitsTheWidthLessOneColumn) {
  const std::string full = "chainfull: 25.0% of 4.00e9 values, about 30 s left";
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {80, full},
      {full.size() + 1, full},
      {full.size(), "chainfull: 25.0%, about 30 s left"},
      {34, "chainfull: 25.0%, about 30 s left"},
      {33, "chainfull: 25.0%"},
      {17, "chainfull: 25.0%"},
      {16, "25.0%"},
      {6, "25.0%"},
      {5, ""},
      {1, ""},
  };
  for (const auto& [width, want] : cases) {
    EXPECT_EQ(status("chainfull", 1e9, Total{4e9, std::log10(4e9)}, 10, width), want)
        << width << " columns";
  }
}

// The status lines that program wrote among bytes sent to a terminal: each text that
// starts right after a "\r" with the program's name and ends before the next "\r", "\n"
// or escape sequence.
std::vector<std::string> statuses(const std::string& bytes, const std::string& program) {
  std::vector<std::string> found;
  const std::string start = '\r' + named(program) + ": ";
  for (auto at = bytes.find(start); at != std::string::npos;
       at = bytes.find(start, at + 1)) {
    const auto end = std::min(bytes.find_first_of("\r\n\x1b", at + 1), bytes.size());
    found.push_back(bytes.substr(at + 1, end - at - 1));
  }
  return found;
}

// A resize of the terminal during a run: after how many bytes of standard error the
// width became `columns`.
struct Resize {
  std::size_t at;
  unsigned short columns;
};

// What a terminal of `width` columns shows once it has been sent bytes, resized on the
// way as `resizes` says (Screen).
std::string screen(const std::string& bytes, std::size_t width = 80,
                   const std::vector<Resize>& resizes = {}) {
  Screen s(width);
  std::size_t done = 0;
  for (const Resize& r : resizes) {
    s.put(bytes.substr(done, r.at - done));
    s.resize(r.columns);
    done = r.at;
  }
  s.put(bytes.substr(done));
  return s.text();
}

// What a status line reads: its share in percent and its time left in seconds.
// The time left as read, and the seconds of its last unit: the line rounds the time to
// that unit, so the time it stands for lies within half of it either side.
struct Reading {
  double share, left, unit;  // cppcheck-suppress unusedStructMember
};

// What line reads when it is "START S% of TOTAL values, about N UNIT left", N a whole
// number and UNIT one of s, min, h, days and years, or "... about N h M min left", or
// "... more than 1000 years left" (read as 1000 years: a walk slow enough shows it);
// nothing otherwise.
std::optional<Reading> reading(const std::string& line, const std::string& start,
                               const std::string& total) {
  const std::string middle = "% of " + total + " values, ";
  const auto percent = line.find(middle);
  if (line.rfind(start, 0) != 0 || percent == std::string::npos) return std::nullopt;
  const std::string share = line.substr(start.size(), percent - start.size());
  if (share.empty() || share.find_first_not_of("0123456789.e-") != std::string::npos)
    return std::nullopt;
  const std::vector<std::pair<std::string, double>> units = {
      {"s", 1}, {"min", 60}, {"h", 3600}, {"days", 86400}, {"years", 365.25 * 86400}};
  const std::string after = line.substr(percent + middle.size());
  if (after == "more than 1000 years left")
    return Reading{std::stod(share), 1000 * units.back().second, 0};
  const std::string about = "about ";
  if (after.rfind(about, 0) != 0) return std::nullopt;
  std::istringstream rest(after.substr(about.size()));
  double left = 0, last_unit = 0;
  std::string word;
  std::vector<std::string> seen;  // the units read, in order
  for (long n = 0; rest >> n >> word;) {
    const auto unit = std::find_if(units.begin(), units.end(),
                                   [&](const auto& u) { return u.first == word; });
    if (n < 1 || unit == units.end()) return std::nullopt;
    left += static_cast<double>(n) * unit->second;
    last_unit = unit->second;
    seen.push_back(word);
  }
  rest.clear();
  std::string more;
  const bool ends = static_cast<bool>(rest >> word) && word == "left" && !(rest >> more);
  const bool units_read =
      seen.size() == 1 || (seen == std::vector<std::string>{"h", "min"});
  if (!ends || !units_read) return std::nullopt;
  return Reading{std::stod(share), left, last_unit};
}

using clock = std::chrono::steady_clock;

// The seconds since `start`.
double since(clock::time_point start) {
  return std::chrono::duration<double>(clock::now() - start).count();
}

// The processor time program takes to answer input on a pipe, in seconds, as this
// machine runs it now: unlike the time on the clock, hardly changed by a load beside it.
double timed(const std::string& program, const std::string& input) {
  const Result r = run(program, input, Launch{.seconds = 120});
  EXPECT_EQ(r.status, 0) << named(program) << " <<< '" << input << "'";
  return r.cpu;
}

// The number of levels n for which the chain "1 n" of program takes about `seconds` of
// the processor as this machine runs it: from the time of a chain made twice as long
// until it takes a fifth of a second, the least of three runs of that chain, since a
// busy machine only ever slows a run down.
std::int64_t levels_lasting(const std::string& program, double seconds) {
  std::int64_t n = std::int64_t{1} << 20;
  double t = timed(program, "1 " + std::to_string(n));
  for (; t < 0.2 && n < (std::int64_t{1} << 40); n *= 2) {
    t = timed(program, "1 " + std::to_string(2 * n));
  }
  for (int again = 0; again < 2; ++again)
    t = std::min(t, timed(program, "1 " + std::to_string(n)));
  return static_cast<std::int64_t>(static_cast<double>(n) * seconds / t);
}

// The largest a, at most `most`, for which program answers "a b" on a pipe within a
// hundredth of a second of the processor more than it takes to start and answer "0 0",
// as this machine runs it: a walk that ends well within the second after which a status
// is shown, even with eight other processes beside it on every core, and even where an
// emulator makes the walks slow.
std::int64_t quick(const std::string& program, std::int64_t most, std::int64_t b) {
  const double start = timed(program, "0 0");
  std::int64_t a = most;
  while (a > 1 &&
         timed(program, std::to_string(a) + " " + std::to_string(b)) > start + 0.01) {
    --a;
  }
  return a;
}

// The processor time that process pid has used so far, in seconds, as /proc gives it.
double cpu_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(in, text);
  // The fields after the command, which is in parentheses: the state and ten more,
  // then utime and stime.
  std::istringstream fields(text.substr(text.rfind(')') + 1));
  std::string skipped;
  for (int k = 0; k < 11; ++k) fields >> skipped;
  long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Whether process pid is in the foreground group of its controlling terminal, as /proc
// gives its group and the terminal's.
bool in_front(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(in, text);
  // After the command: the state, the parent, the group, the session, the terminal and
  // the terminal's foreground group.
  std::istringstream fields(text.substr(text.rfind(')') + 1));
  std::string state;
  long parent = 0, group = 0, session = 0, tty = 0, front = -1;
  fields >> state >> parent >> group >> session >> tty >> front;
  return static_cast<bool>(fields) && group == front;
}

// A watch that stops the program, as Ctrl-Z does, once it has used a twentieth of a
// second of the processor (times the slowdown), so that its walk is under way, and
// continues it once 1.1 s have passed since the watch was made, before the run began:
// the walk's status is then due, or soon, and shows at its first look at the clock once
// due if it has values left to visit. Sets resumed, if given, to the processor time the
// program had used when continued.
std::function<bool(const Watched&)> held(double* resumed = nullptr) {
  return [resumed, made = clock::now(), held = false,
          continued = false](const Watched& w) mutable {
    if (!held && cpu_of(w.pid) >= 0.05 * slowdown) {
      kill(w.pid, SIGSTOP);
      held = true;
    } else if (held && !continued && since(made) >= 1.1) {
      if (resumed != nullptr) *resumed = cpu_of(w.pid);
      kill(w.pid, SIGCONT);
      continued = true;
    }
    return false;
  };
}

// A walk that no test outlasts, with the number of values its status gives: many levels
// and a single sweep of 2^50 values, for each program; each gives a time left of hours
// at the least.
struct Hopeless {
  std::string program, input, total;
};
std::vector<Hopeless> hopeless() {
  return {
      {chainfull, "30 3", "1.15e18"},
      {chainfull, "50 1", "1.13e15"},
      {chainmix, "30 4", "1.15e18"},
      {chainmix, "50 2", "1.13e15"},
  };
}

// How GoogleTest shows a hopeless walk: its program and input.
void PrintTo(const Hopeless& c, std::ostream* out) {
  *out << named(c.program) << " <<< '" << c.input << "'";
}

// A name for the test of a hopeless walk, such as ChainfullAt30And3.
std::string walk_name(const testing::TestParamInfo<Hopeless>& info) {
  std::string name = named(info.param.program);
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  const std::string& input = info.param.input;
  return name + "At" + input.substr(0, input.find(' ')) + "And" +
         input.substr(input.find(' ') + 1);
}

// Walks that cannot end in the test's time, watched until they have written three status
// lines and the share shown has risen, which on a slow machine can take more lines, and
// then stopped. The lines come a second apart by the program's clock; the test's reading
// of the first may lag, and under load or an emulator the line comes at the first look
// at the clock after its second. Each walk is a test of its own, so that they can run
// side by side.
class Status : public testing::TestWithParam<Hopeless> {};

TEST_P(Status, RisesAboutOnceASecond) {
  const Hopeless& c = GetParam();
  const std::string start = named(c.program) + ": ";
  // When each line first showed, in seconds after the run began.
  std::vector<double> times;
  const clock::time_point began = clock::now();
  const auto risen = [&](const Watched& w) {
    const std::vector<std::string> lines = statuses(w.err, c.program);
    while (times.size() < lines.size()) times.push_back(since(began));
    if (lines.size() < 3) return false;
    const auto first = reading(lines.front(), start, c.total);
    const auto last = reading(lines.back(), start, c.total);
    return !first || !last || last->share > first->share;
  };
  const Result r = run(c.program, c.input, Launch{.tty = Terminal::err, .watch = risen});
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> lines = statuses(r.err, c.program);
  ASSERT_GE(lines.size(), 3u) << shown(r.err);
  ASSERT_GE(times.size(), 3u);
  EXPECT_GE(times[0], 1) << "a status within the first second";
  EXPECT_GE(times[2] - times[0], 1.5) << "three statuses in less than two seconds";
  EXPECT_LE(times[2] - times[0], 4 * slowdown) << "statuses seconds apart";
  double before = -1;
  for (const std::string& line : lines) {
    const std::optional<Reading> read = reading(line, start, c.total);
    ASSERT_TRUE(read.has_value()) << line;
    EXPECT_GE(read->share, before) << line;
    EXPECT_LT(read->share, 100) << line;
    before = read->share;
  }
  EXPECT_GT(before, reading(lines.front(), start, c.total)->share) << shown(r.err);
}

INSTANTIATE_TEST_SUITE_P(Terminal, Status, testing::ValuesIn(hopeless()), walk_name);

// What a run on a terminal of `columns` columns goes through once its first status has
// shown: the widths the window is given one after the other, each held until the
// program has rewritten its line or not, and then how it ends, by a signal or, for none,
// by finishing its walk.
struct Course {
  unsigned short columns;
  std::vector<unsigned short> widths;
  bool rewritten;  // each width is held until a status has been written at it
  int signal;      // 0 for a walk that finishes
};

// Where a run that follows a course has got to.
struct Followed {
  std::vector<Resize> resizes;
  bool signalled = false;
  bool through = false;  // every width was given, and held as the course says
};

// The watch of a run that follows course: it records each resize, and sends the signal
// once the last width is held. While the program has no line to write but the one the
// course waits for, it is kept stopped until that line is due (a second after the last,
// or after the start, by the clock the program reads): the line comes as soon, and the
// walk spends hardly any of the processor on the wait.
std::function<bool(const Watched&)> following(const Course& course, Followed& run) {
  return [&course, &run, began = clock::now(), resume = clock::time_point{},
          paused = false, first_held = false](const Watched& w) mutable {
    if (paused) {
      if (clock::now() < resume) return false;
      kill(w.pid, SIGCONT);
      paused = false;
    }
    if (run.signalled || run.through) return false;
    const auto hold_until = [&](clock::time_point when) {
      if (kill(w.pid, SIGSTOP) == 0) {
        paused = true;
        resume = when;
      }
    };
    if (w.err.empty()) {
      // Under way once it has used a twentieth of a second of the processor.
      if (!first_held && cpu_of(w.pid) >= 0.05 * slowdown) {
        first_held = true;
        hold_until(began + std::chrono::milliseconds(1050));
      }
      return false;
    }
    // A line written: on a narrow terminal, the share alone, without the name.
    const bool held =
        run.resizes.empty() || !course.rewritten || w.err.size() > run.resizes.back().at;
    if (!held) return false;
    if (run.resizes.size() < course.widths.size()) {
      const unsigned short columns = course.widths[run.resizes.size()];
      w.resize(columns);
      run.resizes.push_back({w.err.size(), columns});
      if (course.rewritten) hold_until(clock::now() + std::chrono::seconds(1));
    } else if (course.signal != 0) {
      kill(w.pid, course.signal);
      run.signalled = true;
    } else {
      run.through = true;
    }
    return false;
  };
}

// How GoogleTest shows a course: the widths, and how the run ends.
void PrintTo(const Course& c, std::ostream* out) {
  *out << c.columns << " columns" << (c.widths.empty() ? "" : ", then");
  for (const unsigned short w : c.widths) *out << " " << w;
  *out << (c.rewritten ? " rewritten" : "") << ", ended by "
       << (c.signal != 0 ? strsignal(c.signal) : "its end");
}

// A name for the test of course, such as At80To20To80RewrittenThenSIGINT.
std::string course_name(const testing::TestParamInfo<Course>& info) {
  const Course& c = info.param;
  std::string name = "At" + std::to_string(c.columns);
  for (const unsigned short w : c.widths) name += "To" + std::to_string(w);
  if (c.rewritten) name += "Rewritten";
  const std::vector<std::pair<int, std::string>> signals = {{0, "Finished"},
                                                            {SIGINT, "SIGINT"},
                                                            {SIGTERM, "SIGTERM"},
                                                            {SIGHUP, "SIGHUP"},
                                                            {SIGQUIT, "SIGQUIT"}};
  for (const auto& [signal, word] : signals) {
    if (signal == c.signal) name += "Then" + word;
  }
  return name;
}

// The screen after a run holds nothing of the status line, at any width and after
// resizes both ways, whether the program is interrupted, terminated, hung up on or
// quit once its line has shown, with the line rewritten at each width or not, or
// whether its walk (of half a second at this machine's pace) finishes: then it holds
// the answer alone. A signalled program ends as that signal ends it. A walk that ended
// before its course was through, as one timed on a busy machine and run on a quiet one
// may, is made twice as long and run again, three times at the most. Each course is a
// test of its own, so that they can run side by side.
class AnyRun : public testing::TestWithParam<Course> {};

TEST_P(AnyRun, LeavesOnlyTheAnswer) {
  const Course& c = GetParam();
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &core), 0);  // no core file from a quit
  const bool finishes = c.signal == 0;
  std::int64_t levels = finishes ? levels_lasting(chainfull, 0.5) : 0;
  Followed followed;
  Result r;
  for (int tries = 1;; ++tries, levels *= 2) {
    followed = Followed{};
    r = run(chainfull, finishes ? "1 " + std::to_string(levels) : "30 4",
            Launch{.seconds = 60,
                   .tty = finishes ? Terminal::both : Terminal::err,
                   .columns = c.columns,
                   .watch = following(c, followed)});
    if (!finishes || followed.through || tries == 4) break;
  }
  EXPECT_NE(r.err, "") << "no status";
  if (finishes) {
    SCOPED_TRACE(std::to_string(levels) + " levels");
    ASSERT_TRUE(followed.through) << "the walk ended first: " << shown(r.err);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen(r.err, c.columns, followed.resizes),
              std::to_string((levels + 1) % 1000000007) + "\n")
        << shown(r.err);
  } else {
    EXPECT_TRUE(followed.signalled);
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(screen(r.err, c.columns, followed.resizes), "") << shown(r.err);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, AnyRun,
    testing::Values(Course{80, {20, 80}, true, SIGINT},
                    Course{200, {20, 200}, false, SIGTERM},
                    Course{120, {45}, false, SIGHUP}, Course{40, {10, 40}, true, SIGQUIT},
                    Course{20, {80, 20}, true, SIGINT}, Course{10, {200}, false, SIGTERM},
                    Course{80, {}, false, SIGHUP}, Course{80, {20, 80}, true, 0},
                    Course{200, {45, 120, 20}, false, 0}, Course{20, {}, false, 0}),
    course_name);

// Runs program on the chain "1 levels" as how says, held (held()) so that it shows a
// status. A walk that ended before its first line, as one timed on a busy machine and
// run on a quiet one may, is made twice as long and run again, three times at the most;
// levels is left at the chain run last.
Result held_walk(const std::string& program, std::int64_t& levels, Launch how) {
  for (int tries = 1;; ++tries, levels *= 2) {
    how.watch = held();
    Result r = run(program, "1 " + std::to_string(levels), how);
    if (!statuses(r.err, program).empty() || tries == 4) return r;
  }
}

// Walks that take half a second of the processor at this machine's pace, held a moment so
// that they show a status however the pace changes, run to the end: a terminal then shows
// the answer alone, whether it gets standard output too or not, or the error line alone
// when the answer cannot be written, at any width the line is cut to. The line never
// reaches the last column, where a terminal that wraps at once would wrap it. Each
// program is a test of its own, timed once, so that the two can run side by side.
struct Program {
  std::string path;
};

// How GoogleTest shows a program: by its name.
void PrintTo(const Program& p, std::ostream* out) {
  *out << named(p.path);
}

class FinishedWalk : public testing::TestWithParam<Program> {};

TEST_P(FinishedWalk, LeavesOnlyTheAnswer) {
  const std::string program = GetParam().path;
  const std::int64_t lasting = levels_lasting(program, 0.5);
  const auto answer = [](std::int64_t n) {
    return std::to_string((n + 1) % 1000000007) + "\n";
  };
  struct Case {
    std::string program;
    Terminal tty;
    unsigned short columns;
  };
  const std::vector<Case> cases = {
      {chainfull, Terminal::err, 0},
      {chainmix, Terminal::both, 0},
      {chainfull, Terminal::both, 40},
      {chainmix, Terminal::both, 20},
  };
  for (const Case& c : cases) {
    if (c.program != program) continue;
    std::int64_t levels = lasting;
    const Result r = held_walk(program, levels,
                               Launch{.seconds = 60, .tty = c.tty, .columns = c.columns});
    SCOPED_TRACE(named(program) + " <<< '1 " + std::to_string(levels) + "' at " +
                 std::to_string(c.columns) + " columns");
    EXPECT_EQ(r.status, 0);
    // With the terminal on standard error alone, the answer goes to the file.
    const bool both = c.tty == Terminal::both;
    EXPECT_EQ(r.out, both ? "" : answer(levels));
    const std::vector<std::string> lines = statuses(r.err, program);
    EXPECT_FALSE(lines.empty()) << "no status: " << shown(r.err);
    const std::size_t width = c.columns == 0 ? 80 : c.columns;
    for (const std::string& line : lines) EXPECT_LT(line.size(), width) << line;
    EXPECT_EQ(screen(r.err, width), both ? answer(levels) : "") << shown(r.err);
    Screen s(width);
    s.put(r.err);
    EXPECT_LT(s.widest(), width) << shown(r.err);
  }
  std::int64_t levels = lasting;
  const Result r = held_walk(
      program, levels, Launch{.sink = "/dev/full", .seconds = 60, .tty = Terminal::err});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(statuses(r.err, program).empty()) << "no status: " << shown(r.err);
  // The error line alone, whatever reason may follow it.
  const std::string left = screen(r.err);
  EXPECT_EQ(left.rfind(named(program) + ": cannot write the answer", 0), 0u)
      << shown(r.err);
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 1) << shown(r.err);
  EXPECT_EQ(left.back(), '\n') << shown(r.err);
}

// A name for the test of a program: its name.
std::string program_name(const testing::TestParamInfo<Program>& info) {
  return named(info.param.path);
}

INSTANTIATE_TEST_SUITE_P(Terminal, FinishedWalk,
                         testing::Values(Program{chainfull}, Program{chainmix}),
                         program_name);

// The width is asked at every rewrite: once the window is narrowed, the next line fits
// the new width. A walk that cannot end, interrupted once two lines have shown at the
// new width.
TEST(Terminal, FollowsAResize) {
  std::size_t narrowed = std::string::npos;  // how much had been read then
  bool interrupted = false;
  const Result r = run(
      chainfull, "30 4",
      Launch{.tty = Terminal::err, .columns = 100, .watch = [&](const Watched& w) {
               if (narrowed == std::string::npos && !statuses(w.err, chainfull).empty()) {
                 w.resize(20);
                 narrowed = w.err.size();
               }
               if (!interrupted && narrowed != std::string::npos &&
                   statuses(w.err.substr(narrowed), chainfull).size() >= 2) {
                 kill(w.pid, SIGINT);
                 interrupted = true;
               }
               return false;
             }});
  ASSERT_NE(narrowed, std::string::npos) << shown(r.err);
  const std::vector<std::string> before = statuses(r.err.substr(0, narrowed), chainfull);
  const std::vector<std::string> after = statuses(r.err.substr(narrowed), chainfull);
  ASSERT_FALSE(before.empty());
  EXPECT_GT(before.front().size(), 40u) << before.front();
  ASSERT_GE(after.size(), 2u) << shown(r.err);
  for (const std::string& line : after) EXPECT_LT(line.size(), 20u) << line;
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_EQ(screen(r.err, 100, {{narrowed, 20}}), "") << shown(r.err);
}

// Stopped for some seconds after its first status line and continued, a walk that cannot
// end gives about the time left it gave before: the seconds it was stopped do not count
// towards its rate. Its lines stay on one row.
TEST(Terminal, AStopDoesNotCountTowardsTheTimeLeft) {
  clock::time_point stopped{};
  bool continued = false;
  std::size_t shown_before = 0;
  const std::string total = "2.06e14";
  const Result r =
      run(chainfull, "30 2",
          Launch{.tty = Terminal::err, .watch = [&](const Watched& w) {
                   const std::size_t seen = statuses(w.err, chainfull).size();
                   if (shown_before == 0 && seen > 0) {
                     kill(w.pid, SIGSTOP);
                     stopped = clock::now();
                     shown_before = seen;
                   } else if (shown_before > 0 && !continued && since(stopped) > 5) {
                     kill(w.pid, SIGCONT);
                     continued = true;
                   }
                   return continued && seen > shown_before;
                 }});
  const std::vector<std::string> lines = statuses(r.err, chainfull);
  ASSERT_GT(lines.size(), shown_before) << shown(r.err);
  const auto start = "chainfull: ";
  const std::optional<Reading> before = reading(lines[shown_before - 1], start, total);
  const std::optional<Reading> after = reading(lines[shown_before], start, total);
  ASSERT_TRUE(before && after) << shown(r.err);
  // Within a quarter, and half a unit for the rounding of each figure ("about 3 days"
  // and then "about 2 days" may both stand for 2.5 days).
  EXPECT_NEAR(after->left, before->left,
              before->left / 4 + (before->unit + after->unit) / 2)
      << lines[shown_before - 1] << " then " << lines[shown_before];
  EXPECT_EQ(screen(r.err).find('\n'), std::string::npos) << shown(r.err);
}

// Stopped from the terminal (Ctrl-Z) as a job of its shell, a walk erases its line
// before it stops, so that the shell's report of the stop stands alone, and shows it
// again once continued.
TEST(Terminal, AStopFromTheTerminalErasesTheLine) {
  std::size_t stopped = std::string::npos;  // how much had been read then
  bool continued = false;
  const Result r = run(
      chainfull, "30 4",
      Launch{
          .tty = Terminal::err, .job = Job::foreground, .watch = [&](const Watched& w) {
            if (stopped == std::string::npos && !statuses(w.err, chainfull).empty()) {
              kill(w.pid, SIGTSTP);
              w.stopped();
              stopped = w.err.size();
            } else if (stopped != std::string::npos && !continued) {
              kill(w.pid, SIGCONT);
              continued = true;
            }
            return continued && !statuses(w.err.substr(stopped), chainfull).empty();
          }});
  ASSERT_NE(stopped, std::string::npos) << shown(r.err);
  EXPECT_EQ(screen(r.err.substr(0, stopped)), "") << shown(r.err);
  EXPECT_FALSE(statuses(r.err.substr(stopped), chainfull).empty()) << shown(r.err);
}

// A job in the background of its terminal writes nothing there, not even when it ends,
// and a terminal with TOSTOP set would stop it if it did; brought to the foreground once
// it has run a tenth of a second of the processor after its first second (held()), at
// its looks at the clock in the background, it shows its status. Both walks are held.
TEST(Terminal, NothingInTheBackground) {
  std::int64_t levels = levels_lasting(chainfull, 0.5);
  // Held, or ended before it could be: then twice as long, three times at the most.
  bool stopped = false;
  for (int tries = 1; !stopped && tries <= 4; ++tries, levels *= 2) {
    const std::string input = "1 " + std::to_string(levels);
    SCOPED_TRACE(input);
    double resumed = -1;
    answers(chainfull, input, std::to_string((levels + 1) % 1000000007) + "\n",
            Launch{.seconds = 60,
                   .tty = Terminal::err,
                   .job = Job::background,
                   .watch = held(&resumed)});
    stopped = resumed >= 0;
  }
  EXPECT_TRUE(stopped) << "the walk ended before it was held, four times";
  bool brought = false;
  double resumed = -1;
  // A walk that outlasts any wait: 3^62 values and more.
  const Result r = run(chainfull, "62 2",
                       Launch{.tty = Terminal::err,
                              .job = Job::background,
                              .watch = [&, hold = held(&resumed)](const Watched& w) {
                                hold(w);
                                if (!brought && resumed >= 0 &&
                                    cpu_of(w.pid) >= resumed + 0.1 * slowdown) {
                                  w.foreground();
                                  brought = true;
                                }
                                return !statuses(w.err, chainfull).empty();
                              }});
  ASSERT_TRUE(brought) << shown(r.err);
  EXPECT_EQ(r.err.rfind(job_marker, 0), 0u)
      << "written in the background: " << shown(r.err);
  EXPECT_FALSE(statuses(r.err, chainfull).empty()) << shown(r.err);
}

// A walk sent to the background once its line has shown writes nothing more, and ends
// there with its answer, not stopped by TOSTOP: held through its first second (held()),
// one that then has about half a second of the processor left at this machine's pace,
// which ends before its next look at the clock when the machine is not loaded, and one
// that has about two seconds left and sees itself in the background first. A walk that
// ended before its first line, as one timed on a busy machine and run on a quiet one may,
// is made twice as long and run again.
TEST(Terminal, AWalkSentToTheBackgroundEndsThereInSilence) {
  const std::int64_t per_second = levels_lasting(chainfull, 1);
  for (const double seconds : {0.55, 2.05}) {
    auto levels = static_cast<std::int64_t>(static_cast<double>(per_second) * seconds);
    bool sent = false;
    Result r;
    for (int tries = 0; tries < 4; ++tries, levels *= 2) {
      r = run(chainfull, "1 " + std::to_string(levels),
              Launch{.seconds = 60,
                     .tty = Terminal::err,
                     .job = Job::foreground,
                     .watch = [&, hold = held()](const Watched& w) {
                       hold(w);
                       if (!sent && !statuses(w.err, chainfull).empty()) {
                         w.background();
                         sent = true;
                       }
                       return false;
                     }});
      if (sent) break;
    }
    SCOPED_TRACE(std::to_string(levels) + " levels");
    ASSERT_TRUE(sent) << "no status: " << shown(r.err);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::to_string((levels + 1) % 1000000007) + "\n");
    const std::size_t marker = r.err.find(background_marker);
    ASSERT_NE(marker, std::string::npos) << shown(r.err);
    EXPECT_EQ(r.err.substr(marker), background_marker + "\r\n") << shown(r.err);
  }
}

// A walk that has seen itself in the background (it has run for a second and a half
// there) no longer holds the row of its line: brought back to the foreground and
// interrupted before it shows a new line, it writes nothing after the shell's "fg".
TEST(Terminal, BackFromTheBackgroundTheOldRowIsNotErased) {
  double sent = -1;  // the processor time the program had used when sent away
  bool brought = false, interrupted = false;
  const Result r = run(
      chainfull, "30 3",
      Launch{
          .tty = Terminal::err, .job = Job::foreground, .watch = [&](const Watched& w) {
            if (sent < 0 && !statuses(w.err, chainfull).empty()) {
              w.background();
              sent = cpu_of(w.pid);
            } else if (sent >= 0 && !brought && cpu_of(w.pid) > sent + 1.5) {
              // Stopped, so that the interrupt comes before any new line.
              kill(w.pid, SIGSTOP);
              w.stopped();
              w.foreground();
              brought = true;
            } else if (brought && !interrupted && in_front(w.pid)) {
              kill(w.pid, SIGINT);
              kill(w.pid, SIGCONT);
              interrupted = true;
            }
            return false;
          }});
  ASSERT_TRUE(interrupted) << shown(r.err);
  EXPECT_EQ(r.signal, SIGINT);
  const std::size_t marker = r.err.find(job_marker);
  ASSERT_NE(marker, std::string::npos) << shown(r.err);
  EXPECT_EQ(r.err.substr(marker), job_marker + "\r\n") << shown(r.err);
}

// The status of a long chain counts its levels as the walk goes through them, not only
// at the end of a long stretch of them: in the trace build, whose lines are the values
// visited, the first status of a chain that cannot end gives the share of the lines
// written before it, cut to its two digits.
TEST(Terminal, ALongChainIsCountedAsItGoes) {
  const std::int64_t b = std::int64_t{1} << 40;
  const std::string start = "chainfull: ";
  std::size_t looked = 0;  // how much of standard error has been looked through
  const Result r =
      run(chainfull_trace, "1 " + std::to_string(b),
          Launch{.seconds = 60, .tty = Terminal::err, .watch = [&](const Watched& w) {
                   // Only what is new, and what may hold the start of a line: the trace
                   // runs to megabytes.
                   const std::size_t from = looked - std::min(looked, start.size());
                   looked = w.err.size();
                   return w.err.find("\r" + start, from) != std::string::npos;
                 }});
  const std::size_t at = r.err.find("\r" + start);
  ASSERT_NE(at, std::string::npos) << "no status";
  const auto lines = static_cast<double>(
      std::count(r.err.begin(), r.err.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  const std::string line = statuses(r.err, chainfull).front();
  const std::string share = line.substr(start.size(), line.find('%') - start.size());
  const double total = 2.0 * static_cast<double>(b);  // visits(1, b, 1)
  EXPECT_LE(std::stod(share), 100 * lines / total) << line << " after " << lines;
  EXPECT_GE(std::stod(share), 0.9 * 100 * lines / total) << line << " after " << lines;
}

// Nothing at all on standard error: a walk of seconds on a pipe, on a terminal walks
// that end well within their first second at this machine's pace, and the programs
// that answer at once.
TEST(Terminal, SilentOnAPipeForAQuickWalkAndForAnswersAtOnce) {
  const std::int64_t levels = levels_lasting(chainfull, 1.5);
  answers(chainfull, "1 " + std::to_string(levels),
          std::to_string((levels + 1) % 1000000007) + "\n", Launch{.seconds = 60});
  const Launch terminal{.tty = Terminal::err};
  const std::int64_t full = quick(chainfull, 16, 2), mixed = quick(chainmix, 15, 3);
  answers(chainfull, std::to_string(full) + " 2", std::to_string(power(3, full)) + "\n",
          terminal);
  answers(chainmix, std::to_string(mixed) + " 3", std::to_string(power(4, mixed)) + "\n",
          terminal);
  answers(chainmix, "100 1", "976371285\n", terminal);
  answers(chainone, "1000000000000000000 1", "719476260\n", terminal);
  answers(divsplit, "2147483647 2147483647", "1\n2147483647 \n", terminal);
  answers(triprod, "2147483647", "9903520314283042197045510144\n", terminal);
}

}  // namespace
