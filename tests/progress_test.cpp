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
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "expect.hpp"
#include "oracle.hpp"
#include "run.hpp"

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
    const Count about = visits_about(c.a, c.b, c.last_b);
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
    Count total;
    double seconds;
    std::string want;  // after "chainfull: "
  };
  const double day = 86400, year = 365.25 * day;
  const auto of = [](double n) { return Count{n, std::log10(n)}; };
  const std::vector<Case> cases = {
      {1e9, of(4e9), 10, "25.0% of 4.00e9 values, about 30 s left"},
      {3.906e9, of(1.05e10), 1.774, "37.2% of 1.05e10 values, about 3 s left"},
      {1, of(60.4), 1, "1.6% of 60 values, about 59 s left"},
      {1, of(60.6), 1, "1.6% of 61 values, about 1 min left"},
      {1, of(5401), 1, "0.018% of 5401 values, about 2 h left"},
      {1, of(1 + 47.4 * 3600), 1, "0.00058% of 170641 values, about 47 h left"},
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
    EXPECT_EQ(status("chainfull", 1e9, Count{4e9, std::log10(4e9)}, 10, width), want)
        << width << " columns";
  }
}

// What a terminal of `width` columns shows once it has been sent bytes made of text,
// "\r" and "\n": its rows, each ended by "\n", then the row the cursor is on, its
// trailing spaces cut. A character past the last column starts a new row, as a terminal
// wraps a long line. Any other control byte, an escape sequence above all, fails the
// calling test.
std::string screen(const std::string& bytes, std::size_t width = 80) {
  std::vector<std::string> rows(1);
  std::size_t column = 0;
  for (const char ch : bytes) {
    if (ch == '\r') {
      column = 0;
    } else if (ch == '\n') {
      rows.emplace_back(), column = 0;
    } else if (static_cast<unsigned char>(ch) < 32 || ch == 127) {
      ADD_FAILURE() << "a control byte " << static_cast<int>(ch) << " in '"
                    << shown(bytes) << "'";
    } else {
      if (column == width) rows.emplace_back(), column = 0;
      std::string& row = rows.back();
      if (column < row.size()) row[column] = ch;
      if (column >= row.size()) row += ch;
      ++column;
    }
  }
  std::string text;
  for (std::string& row : rows) {
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + "\n";
  }
  text.pop_back();
  return text;
}

// The status lines that program wrote among bytes sent to a terminal: each text that
// starts right after a "\r" with the program's name and ends before the next "\r" or
// "\n", less the spaces that cover an older and longer text.
std::vector<std::string> statuses(const std::string& bytes, const std::string& program) {
  std::vector<std::string> found;
  const std::string start = '\r' + named(program) + ": ";
  for (auto at = bytes.find(start); at != std::string::npos;
       at = bytes.find(start, at + 1)) {
    const auto end = std::min(bytes.find_first_of("\r\n", at + 1), bytes.size());
    std::string text = bytes.substr(at + 1, end - at - 1);
    text.erase(text.find_last_not_of(' ') + 1);
    found.push_back(text);
  }
  return found;
}

// What a status line reads: its share in percent and its time left in seconds.
struct Reading {
  double share, left;  // cppcheck-suppress unusedStructMember
};

// What line reads when it is "START S% of TOTAL values, about N UNIT left", N a whole
// number and UNIT one of s, min, h, days and years; nothing otherwise.
std::optional<Reading> reading(const std::string& line, const std::string& start,
                               const std::string& total) {
  const std::string middle = "% of " + total + " values, about ";
  const auto percent = line.find(middle);
  if (line.rfind(start, 0) != 0 || percent == std::string::npos) return std::nullopt;
  const std::string share = line.substr(start.size(), percent - start.size());
  std::istringstream rest(line.substr(percent + middle.size()));
  long n = 0;
  std::string unit, word, more;
  const bool read = static_cast<bool>(rest >> n >> unit >> word) && !(rest >> more);
  const std::vector<std::pair<std::string, double>> units = {
      {"s", 1}, {"min", 60}, {"h", 3600}, {"days", 86400}, {"years", 365.25 * 86400}};
  const auto unit_at = std::find_if(units.begin(), units.end(),
                                    [&](const auto& u) { return u.first == unit; });
  if (!read || n < 1 || word != "left" || share.empty() || unit_at == units.end() ||
      share.find_first_not_of("0123456789.e-") != std::string::npos) {
    return std::nullopt;
  }
  return Reading{std::stod(share), static_cast<double>(n) * unit_at->second};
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
// until it takes a fifth of a second.
std::int64_t levels_lasting(const std::string& program, double seconds) {
  std::int64_t n = std::int64_t{1} << 20;
  double t = timed(program, "1 " + std::to_string(n));
  for (; t < 0.2 && n < (std::int64_t{1} << 40); n *= 2) {
    t = timed(program, "1 " + std::to_string(2 * n));
  }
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

// A watch that stops the program, as Ctrl-Z does, once it has used a twentieth of a
// second of the processor (times the slowdown), so that its walk is under way, and
// continues it a second and a half later: the walk has then run for longer than the
// second after which its status is due, whatever this machine's pace, and shows it at
// its next look at the clock if it has some 2^20 values left to visit.
std::function<bool(const Watched&)> held() {
  return [stopped = clock::time_point{}, held = false,
          continued = false](const Watched& w) mutable {
    if (!held && cpu_of(w.pid) >= 0.05 * slowdown) {
      kill(w.pid, SIGSTOP);
      stopped = clock::now();
      held = true;
    } else if (held && !continued && since(stopped) >= 1.5) {
      kill(w.pid, SIGCONT);
      continued = true;
    }
    return false;
  };
}

// Walks of several seconds at the least, watched until they have written three status
// lines and the share shown has risen, which on a slow machine can take more lines: a
// walk of many levels and a single sweep (of 2^35 values for chainfull, 2^33 for
// chainmix) for each program, with the number of values the status must give. The lines
// come a second apart by the program's clock; the test's reading of the first may lag,
// and under load or an emulator the line comes at the first look at the clock after its
// second.
TEST(Terminal, ShowsAStatusThatRisesAboutOnceASecond) {
  struct Case {
    std::string program, input, total;
  };
  const std::vector<Case> cases = {
      {chainfull, "22 2", "3.14e10"},
      {chainfull, "35 1", "3.44e10"},
      {chainmix, "20 3", "3.49e9"},
      {chainmix, "33 2", "8.59e9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(named(c.program) + " <<< '" + c.input + "'");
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
    const Result r =
        run(c.program, c.input, Launch{.tty = Terminal::err, .watch = risen});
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
}

// Walks that take a second of the processor at this machine's pace, held a moment so
// that they show a status however the pace changes, run to the end: a terminal then shows
// the answer alone, whether it gets standard output too or not, or the error line alone
// when the answer cannot be written, at any width the line is cut to.
TEST(Terminal, AFinishedWalkLeavesOnlyTheAnswer) {
  const std::int64_t full = levels_lasting(chainfull, 1);
  const std::int64_t mixed = levels_lasting(chainmix, 1);
  const auto answer = [](std::int64_t n) {
    return std::to_string((n + 1) % 1000000007) + "\n";
  };
  struct Case {
    std::string program;
    std::int64_t levels;
    Terminal tty;
    unsigned short columns;
    std::string out, screen;
  };
  const std::vector<Case> cases = {
      {chainfull, full, Terminal::err, 0, answer(full), ""},
      {chainmix, mixed, Terminal::both, 0, "", answer(mixed)},
      {chainfull, full, Terminal::both, 40, "", answer(full)},
      {chainmix, mixed, Terminal::both, 20, "", answer(mixed)},
  };
  for (const Case& c : cases) {
    const std::string input = "1 " + std::to_string(c.levels);
    SCOPED_TRACE(named(c.program) + " <<< '" + input + "' at " +
                 std::to_string(c.columns) + " columns");
    const Result r =
        run(c.program, input,
            Launch{.seconds = 60, .tty = c.tty, .columns = c.columns, .watch = held()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    const std::vector<std::string> lines = statuses(r.err, c.program);
    EXPECT_FALSE(lines.empty()) << "no status: " << shown(r.err);
    const std::size_t width = c.columns == 0 ? 80 : c.columns;
    for (const std::string& line : lines) EXPECT_LT(line.size(), width) << line;
    EXPECT_EQ(screen(r.err, width), c.screen) << shown(r.err);
  }
  const Result r = run(
      chainfull, "1 " + std::to_string(full),
      Launch{.sink = "/dev/full", .seconds = 60, .tty = Terminal::err, .watch = held()});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(statuses(r.err, chainfull).empty()) << "no status: " << shown(r.err);
  // The error line alone, whatever reason may follow it.
  const std::string left = screen(r.err);
  EXPECT_EQ(left.rfind("chainfull: cannot write the answer", 0), 0u) << shown(r.err);
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 1) << shown(r.err);
  EXPECT_EQ(left.back(), '\n') << shown(r.err);
}

// The width is asked at every rewrite: once the window is narrowed, the next line fits
// the new width.
TEST(Terminal, FollowsAResize) {
  std::size_t narrowed = std::string::npos;  // how much had been read then
  const Result r = run(
      chainfull, "22 2",
      Launch{.tty = Terminal::err, .columns = 100, .watch = [&](const Watched& w) {
               if (narrowed == std::string::npos && !statuses(w.err, chainfull).empty()) {
                 narrowed = w.err.size();
                 w.resize(20);
               }
               return narrowed != std::string::npos &&
                      statuses(w.err.substr(narrowed), chainfull).size() >= 2;
             }});
  ASSERT_NE(narrowed, std::string::npos) << shown(r.err);
  const std::vector<std::string> before = statuses(r.err.substr(0, narrowed), chainfull);
  const std::vector<std::string> after = statuses(r.err.substr(narrowed), chainfull);
  ASSERT_FALSE(before.empty());
  EXPECT_GT(before.front().size(), 40u) << before.front();
  ASSERT_GE(after.size(), 2u) << shown(r.err);
  for (const std::string& line : after) EXPECT_LT(line.size(), 20u) << line;
}

// Stopped (as with Ctrl-Z) for some seconds after its first status line and continued,
// a walk gives about the time left it gave before: the seconds it was stopped do not
// count towards its rate. Its lines stay on one row.
TEST(Terminal, AStopDoesNotCountTowardsTheTimeLeft) {
  clock::time_point stopped{};
  bool continued = false;
  std::size_t shown_before = 0;
  const Result r =
      run(chainfull, "22 2",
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
  const std::optional<Reading> before =
      reading(lines[shown_before - 1], start, "3.14e10");
  const std::optional<Reading> after = reading(lines[shown_before], start, "3.14e10");
  ASSERT_TRUE(before && after) << shown(r.err);
  // Within a quarter, and a second for the rounding of both figures.
  EXPECT_NEAR(after->left, before->left, before->left / 4 + 1)
      << lines[shown_before - 1] << " then " << lines[shown_before];
  EXPECT_EQ(screen(r.err).find('\n'), std::string::npos) << shown(r.err);
}

// A job in the background of its terminal writes nothing there, not even when it ends,
// and a terminal with TOSTOP set would stop it if it did; brought to the foreground after
// three seconds, by which time it would have shown its status, it shows it.
TEST(Terminal, NothingInTheBackground) {
  const std::int64_t levels = levels_lasting(chainfull, 2);
  const std::string input = "1 " + std::to_string(levels);
  answers(chainfull, input, std::to_string((levels + 1) % 1000000007) + "\n",
          Launch{.seconds = 60, .tty = Terminal::err, .job = Job::background});
  bool brought = false;
  const clock::time_point start = clock::now();
  // A walk that outlasts any wait: 3^62 values and more.
  const Result r = run(
      chainfull, "62 2",
      Launch{
          .tty = Terminal::err, .job = Job::background, .watch = [&](const Watched& w) {
            if (!brought && since(start) > 3 * slowdown) {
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
