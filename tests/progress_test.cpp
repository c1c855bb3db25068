// The progress of chainfull's and chainmix's walks: the number of values a walk visits,
// the status line's wording, and the programs run with standard error on a
// pseudo-terminal, where a walk of some seconds shows a status that rises and is erased
// before the answer, while a pipe, a quick walk and the programs that answer at once
// write nothing there.

#include "progress.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// The values the walk of (a, b) visits, for a last level `low`, by the recursion: 2^a at
// level b, then below every value with c set bits the walk of (c, b - 1), C(a, c) of
// them; none when a = 0 or b < low. Below 2^64 for (b + 1)^a < 2^62, as in the tests.
std::uint64_t recount(std::int64_t a, std::int64_t b, std::int64_t low) {
  if (a == 0 || b < low) return 0;
  std::uint64_t n = std::uint64_t{1} << a;
  std::uint64_t choose = 1;  // C(a, c)
  for (std::int64_t c = 0; c <= a; ++c) {
    n += choose * recount(c, b - 1, low);
    choose =
        choose * static_cast<std::uint64_t>(a - c) / static_cast<std::uint64_t>(c + 1);
  }
  return n;
}

TEST(Visits, MatchTheRecursion) {
  for (std::int64_t low = 1; low <= 2; ++low) {
    for (std::int64_t a = 0; a <= 12; ++a) {
      for (std::int64_t b = 0; b <= 9; ++b) {
        EXPECT_EQ(visits(a, b, low), recount(a, b, low))
            << "a = " << a << ", b = " << b << ", low = " << low;
      }
    }
  }
  EXPECT_EQ(visits(3, 2, 1), 34u);
  EXPECT_EQ(visits(3, 2, 2), 8u);
}

// Near 2^64 the exact count gives way to a floating-point one: past it through the power
// and through the sum of the two powers.
TEST(Visits, PastTwoToTheSixtyFourInFloatingPoint) {
  struct Case {
    std::int64_t a, b, low;
    std::optional<std::uint64_t> exact;
    double about;
  };
  const std::int64_t top = INT64_MAX;
  const std::vector<Case> cases = {
      {40, 2, 1, 12157666558568556576u, 1.2157666558568556e19},
      {41, 2, 1, std::nullopt, 3.6472998576194044e19},
      {1, top, 1, 18446744073709551614u, 1.8446744073709552e19},
      {2, 4294967296 - 2, 1, std::nullopt, 3.68934881216493e19},
      {62, 3, 2, std::nullopt, 3.8152042448155754e29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("a = " + std::to_string(c.a) + ", b = " + std::to_string(c.b));
    EXPECT_EQ(visits(c.a, c.b, c.low), c.exact);
    EXPECT_NEAR(visits_about(c.a, c.b, c.low) / c.about, 1, 1e-12);
  }
}

// The trace builds write one line per value visited: as many as visits() counts.
TEST(Visits, AsManyAsTheTraceLines) {
  for (const std::string input : {"3 2", "5 3", "9 2", "17 1", "1 300"}) {
    for (const auto& [program, low] :
         {std::pair{chainfull_trace, 1}, {chainmix_trace, 2}}) {
      SCOPED_TRACE(named(program) + " <<< '" + input + "'");
      const Result r = run(program, input, Launch{.seconds = 60});
      const auto a = std::stoll(input), b = std::stoll(input.substr(input.find(' ')));
      EXPECT_EQ(static_cast<std::uint64_t>(std::count(r.err.begin(), r.err.end(), '\n')),
                visits(a, b, low));
    }
  }
}

TEST(Status, ReadsAsAPersonReadsIt) {
  struct Case {
    double done, total, seconds;
    std::string want;
  };
  const double day = 86400, year = 365.25 * day;
  const std::vector<Case> cases = {
      {1e9, 4e9, 10, "25.0% of 4.00e9 values, about 30 s left"},
      {3.906e9, 1.05e10, 1.774, "37.2% of 1.05e10 values, about 3 s left"},
      {1, 60.4, 1, "1.6% of 60 values, about 59 s left"},
      {1, 60.6, 1, "1.6% of 61 values, about 1 min left"},
      {1, 5401, 1, "0.019% of 5401 values, about 2 h left"},
      {1, 1 + 47.4 * 3600, 1, "0.00059% of 170641 values, about 47 h left"},
      {1, 1 + 48 * 3600, 1, "0.00058% of 172801 values, about 2 days left"},
      {1, 1 + 729 * day, 1, "1.6e-06% of 6.30e7 values, about 729 days left"},
      {1, 1 + 730 * day, 1, "1.6e-06% of 6.31e7 values, about 2 years left"},
      {1, 1e95 * year, 1, "3.2e-101% of 3.16e102 values, about 1.00e95 years left"},
      {9996, 10000, 1, "99.9% of 10000 values, about 1 s left"},
      {999999, 1e6, 1, "99.9% of 1.00e6 values, about 1 s left"},
      {0, 4e9, 1, "0% of 4.00e9 values"},
      {0, std::numeric_limits<double>::infinity(), 1, "0% of over 1e308 values"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status(c.done, c.total, c.seconds), c.want)
        << c.done << " of " << c.total << " in " << c.seconds << " s";
  }
}

// What a terminal shows once it has been sent bytes made of text, "\r", "\n" and
// "\033[K" (erase to the end of the line): its lines, each ended by "\n", then what is
// on the line the cursor is on. Any other control byte fails the calling test.
std::string screen(const std::string& bytes) {
  std::string lines, line;
  std::size_t column = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const char ch = bytes[k];
    if (ch == '\r') {
      column = 0;
    } else if (ch == '\n') {
      lines += line + "\n", line.clear(), column = 0;
    } else if (bytes.compare(k, 3, "\033[K") == 0) {
      line.resize(column), k += 2;
    } else if (static_cast<unsigned char>(ch) < 32) {
      ADD_FAILURE() << "a terminal would not show '" << shown(bytes.substr(k, 8)) << "'";
    } else {
      if (column < line.size()) line[column] = ch;
      if (column >= line.size()) line += ch;
      ++column;
    }
  }
  return lines + line;
}

// The status lines that program wrote among bytes sent to a terminal: each text that
// starts right after a "\r" with the program's name and ends right before a "\033[K".
std::vector<std::string> statuses(const std::string& bytes, const std::string& program) {
  std::vector<std::string> found;
  const std::string start = '\r' + named(program) + ": ";
  for (auto at = bytes.find(start); at != std::string::npos;
       at = bytes.find(start, at + 1)) {
    const auto end = bytes.find("\033[K", at);
    if (end != std::string::npos) found.push_back(bytes.substr(at + 1, end - at - 1));
  }
  return found;
}

// The share that line gives when it reads "START S% of TOTAL values, about N UNIT left",
// N a whole number and UNIT one of s, min, h, days and years; nothing otherwise.
std::optional<double> share_in(const std::string& line, const std::string& start,
                               const std::string& total) {
  const std::string middle = "% of " + total + " values, about ";
  const auto percent = line.find(middle);
  if (line.rfind(start, 0) != 0 || percent == std::string::npos) return std::nullopt;
  const std::string share = line.substr(start.size(), percent - start.size());
  std::istringstream rest(line.substr(percent + middle.size()));
  long n = 0;
  std::string unit, word, more;
  const bool read = static_cast<bool>(rest >> n >> unit >> word) && !(rest >> more);
  const std::vector<std::string> units = {"s", "min", "h", "days", "years"};
  if (!read || n < 1 || word != "left" || share.empty() ||
      std::count(units.begin(), units.end(), unit) == 0 ||
      share.find_first_not_of("0123456789.e-") != std::string::npos) {
    return std::nullopt;
  }
  return std::stod(share);
}

// Walks of several seconds at the least, stopped after 3.5: a walk of many levels and a
// single sweep (of 2^35 values for chainfull, 2^33 for chainmix) for each program, with
// the number of values the status must give.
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
    const Result r = run(c.program, c.input,
                         Launch{.seconds = 3.5, .stop = true, .tty = Terminal::err});
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = statuses(r.err, c.program);
    EXPECT_GE(lines.size(), 2u) << shown(r.err);
    EXPECT_LE(lines.size(), 4u) << shown(r.err);
    double before = -1;
    for (const std::string& line : lines) {
      const std::optional<double> share =
          share_in(line, named(c.program) + ": ", c.total);
      ASSERT_TRUE(share.has_value()) << line;
      EXPECT_GT(*share, before) << line;
      EXPECT_LT(*share, 100) << line;
      before = *share;
    }
  }
}

// Walks of two to five seconds run to the end: a terminal then shows the answer alone,
// whether it gets standard output too or not, or the error line alone when the answer
// cannot be written.
TEST(Terminal, AFinishedWalkLeavesOnlyTheAnswer) {
  const std::string chain = "1 3000000000";
  const std::string chain_answer = std::to_string(3000000001 % 1000000007) + "\n";
  const std::string mixed = "19 3", mixed_answer = std::to_string(power(4, 19)) + "\n";
  struct Case {
    std::string program, input;
    Terminal tty;
    std::string out, screen;
  };
  const std::vector<Case> cases = {
      {chainfull, chain, Terminal::err, chain_answer, ""},
      {chainmix, mixed, Terminal::both, "", mixed_answer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(named(c.program) + " <<< '" + c.input + "'");
    const Result r = run(c.program, c.input, Launch{.tty = c.tty});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_FALSE(statuses(r.err, c.program).empty()) << "no status: " << shown(r.err);
    EXPECT_EQ(screen(r.err), c.screen) << shown(r.err);
  }
  const Result r =
      run(chainfull, chain, Launch{.sink = "/dev/full", .tty = Terminal::err});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(statuses(r.err, chainfull).empty()) << "no status: " << shown(r.err);
  // The error line alone, whatever reason may follow it.
  const std::string left = screen(r.err);
  EXPECT_EQ(left.rfind("chainfull: cannot write the answer", 0), 0u) << shown(r.err);
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 1) << shown(r.err);
  EXPECT_EQ(left.back(), '\n') << shown(r.err);
}

// Nothing at all on standard error: a walk of seconds on a pipe, quick walks on a
// terminal, and on a terminal the programs that answer at once.
TEST(Terminal, SilentOnAPipeForAQuickWalkAndForAnswersAtOnce) {
  answers(chainfull, "1 3000000000", std::to_string(3000000001 % 1000000007) + "\n");
  const Launch terminal{.tty = Terminal::err};
  answers(chainfull, "16 2", std::to_string(power(3, 16)) + "\n", terminal);
  answers(chainmix, "15 3", std::to_string(power(4, 15)) + "\n", terminal);
  answers(chainmix, "100 1", "976371285\n", terminal);
  answers(chainone, "1000000000000000000 1", "719476260\n", terminal);
  answers(divsplit, "2147483647 2147483647", "1\n2147483647 \n", terminal);
  answers(triprod, "2147483647", "9903520314283042197045510144\n", terminal);
}

}  // namespace
