// Every program fed thousands of generated inputs: numbers at every edge, broken numbers,
// control and non-ASCII bytes, every kind of white space, too few numbers. Each run must
// end without a signal (a sanitizer finding aborts) either with status 0, an empty
// stderr and a correct, well-formed answer, or with status 1, an empty stdout and one
// line "program: ..." on stderr; which of the two is predicted here from the input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "oracle.hpp"
#include "run.hpp"

namespace {

// The first `wanted` integers of text as a formatted read takes them in the C locale
// (skip white space, an optional sign, then digits up to the first non-digit), or nothing
// if a read fails or a value lies outside low .. high: the input a program must refuse.
std::optional<std::vector<std::int64_t>> numbers(const std::string& text,
                                                 std::size_t wanted, i128 low,
                                                 i128 high) {
  std::vector<std::int64_t> out;
  std::size_t at = 0;
  while (out.size() < wanted) {
    while (at < text.size() &&
           std::string(" \t\n\v\f\r").find(text[at]) != std::string::npos) {
      ++at;
    }
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t digits = at;
    i128 v = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      v = v > (i128{1} << 100) ? v : v * 10 + (text[at] - '0');  // huge stays huge
    }
    if (negative) v = -v;
    if (at == digits || v < low || v > high) return std::nullopt;
    out.push_back(static_cast<std::int64_t>(v));
  }
  return out;
}

// What one program should do with an input: refuse it, answer it with a checker of the
// answer's text, or nothing (left out: the walk would take too long).
struct Expectation {
  bool skip = false;
  bool answers = false;
  std::function<bool(const std::string&)> check;
};

// The value of text if it is a decimal integer as the programs write them (a minus sign
// only before a non-zero value, no leading zeros, at most 30 digits), else nothing.
std::optional<i128> decimal(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = text.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 30) return std::nullopt;
  if (digits[0] == '0' && (digits.size() > 1 || negative)) return std::nullopt;
  i128 v = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// The lines of out without their newlines, if out is nothing but whole lines.
std::optional<std::vector<std::string>> lines(const std::string& out) {
  if (out.empty() || out.back() != '\n') return std::nullopt;
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

// Whether out is exactly one line holding the decimal value want.
bool one(const std::string& out, i128 want) {
  const auto text = lines(out);
  return text && text->size() == 1 && decimal(text->front()) == want;
}

// The expectation for chainfull, chainmix (mixed) or chainone (closed): the count where
// the program answers, a refusal where the count is not defined, and a skip where the
// walk would visit more than a few million values.
Expectation chain(const std::string& input, bool mixed, bool closed) {
  const auto v = numbers(input, 2, INT64_MIN, INT64_MAX);
  Expectation e;
  if (!v) return e;
  const std::int64_t a = (*v)[0];
  const std::int64_t b = (*v)[1];
  std::int64_t want = -1;
  if (closed) {
    want = b != 1 ? 0 : a >= 0 ? power(2, a) : -1;
  } else if (a == 0 || b == 0) {
    want = 1;
  } else if (mixed && b == 1) {
    want = a >= 0 ? power(2, a) : -1;
  } else if (a >= 1 && a <= 62 && b >= 1) {
    const double work = std::pow(static_cast<double>(b) + 1, static_cast<double>(a));
    if (work > 2e6 || b > 2000000) return Expectation{true, false, {}};
    want = power(b + 1, a);
  }
  e.answers = want >= 0;
  e.check = [want](const std::string& out) { return one(out, want); };
  return e;
}

Expectation divsplit_(const std::string& input) {
  const auto v = numbers(input, 2, INT32_MIN, INT32_MAX);
  Expectation e;
  if (!v) return e;
  const std::int64_t n = (*v)[0];
  const std::int64_t k = (*v)[1];
  e.answers = true;
  // Exactly the greedy split of the divsplit tests' oracle, or -1.
  const std::string want = expected_split(n, k);
  e.check = [want](const std::string& out) { return out == want; };
  return e;
}

Expectation triprod_(const std::string& input) {
  const auto v = numbers(input, 1, INT32_MIN, INT32_MAX);
  Expectation e;
  if (!v) return e;
  const i128 n = v->front();
  const i128 want = n * (n + 1) * (n + 2);
  e.answers = true;
  e.check = [want](const std::string& out) { return one(out, want); };
  return e;
}

// Pieces of hostile input.
const std::vector<std::string> edges = {
    "0",
    "1",
    "-1",
    "+1",
    "2",
    "62",
    "63",
    "64",
    "-62",
    "-63",
    "-64",
    "+0",
    "-0",
    "007",
    "1289",
    "1290",
    "-1291",
    "-1292",
    "46341",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "4294967296",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "18446744073709551616",
    "1000000000000000000",
    "1000000007",
    "1073741824",
    "720720",
    "3",
    "16",
    "100000",
};
const std::vector<std::string> junk = {
    "+",
    "-",
    "++1",
    "--1",
    "+-1",
    "-+1",
    "0x1f",
    "0x",
    "1e5",
    "1.5",
    ".5",
    "5.",
    "1,000",
    "1_000",
    "abc",
    "x",
    std::string(1, '\0'),
    "\x01",
    "\x7f",
    "\x1b[31m",
    "\xff",
    "\xfe\xff",
    "\xc3\xa9",
    "\xef\xbc\x91",
    "\xd9\xa3",
    "\xe2\x80\x83",
    "NaN",
    "inf",
    "-inf",
    "'1'",
    "\"2\"",
    "(3)",
    "#",
    "\\n",
};
const std::vector<std::string> spaces = {
    " ", "  ", "\t", "\n", "\r", "\v", "\f", "\r\n", "\n\n\n", " \t\n\v\f\r", "",
};

// The pieces an input is made of, named "edge 3", "junk 0", "space 7", "digits" (a long
// run of one digit) or "pair" (a chain_pair()).
using Pieces = std::set<std::string>;

// One element of `from`, drawn with rng, its name ("KIND INDEX") added to used.
std::string draw(std::mt19937_64& rng, const std::vector<std::string>& from,
                 const char* kind, Pieces& used) {
  const auto k = std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng);
  used.insert(std::string(kind) + " " + std::to_string(k));
  return from[k];
}

// One generated input: zero to four pieces with white space between and around them;
// the pieces drawn are added to used.
std::string generate(std::mt19937_64& rng, Pieces& used) {
  const auto edge = [&] { return draw(rng, edges, "edge", used); };
  const auto bad = [&] { return draw(rng, junk, "junk", used); };
  const auto space = [&] { return draw(rng, spaces, "space", used); };
  std::string input = rng() % 3 == 0 ? space() : "";
  const int pieces = static_cast<int>(rng() % 5);
  for (int k = 0; k < pieces; ++k) {
    if (k > 0) input += rng() % 8 == 0 ? space() + bad() : space();
    const auto roll = rng() % 20;
    if (roll == 0) {
      used.insert("digits");
      input += std::string(1 + rng() % 5000, static_cast<char>('0' + rng() % 10));
    } else if (roll < 4) {
      input += bad();
    } else if (roll < 6) {
      input += edge() + bad();
    } else {
      input += edge();
    }
  }
  return rng() % 2 == 0 ? input + space() : input;
}

// A pair the chain programs answer: a and b small enough for a walk of at most a few
// hundred thousand values, written with optional signs and leading zeros, white space
// between and around them, and now and then junk after b, which is never read; "pair"
// is added to used.
std::string chain_pair(std::mt19937_64& rng, Pieces& used) {
  used.insert("pair");
  auto pick = [&rng](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  std::int64_t a = 0, b = 0;
  do {
    a = static_cast<std::int64_t>(rng() % 19);
    b = static_cast<std::int64_t>(rng() % 4 == 0 ? rng() % 3000 : rng() % 12);
  } while (std::pow(static_cast<double>(b + 1), static_cast<double>(a)) > 3e5);
  const auto number = [&](std::int64_t v) {
    const auto form = rng() % 6;
    std::string text = form == 0 ? "+" : "";
    text.append(form == 1 ? rng() % 4 : 0, '0');
    return text.append(std::to_string(v));
  };
  const std::string end = rng() % 5 == 0 ? pick(spaces) + pick(junk) : "";
  return pick(spaces) + number(a) + pick({" ", "\t", "\n", "\r\n", "  \v\f"}) +
         number(b) + end + pick(spaces);
}

// Inputs that no generator draw is likely to give.
std::vector<std::string> specials() {
  return {
      "",
      std::string(4096, ' '),
      std::string(100, '\0'),
      std::string(200000, '9') + " 1",
      std::string("1 ").append(200000, '0').append("1"),
      std::string(100000, '\n') + "3 2",
      std::string("-").append(100000, '0').append("5 1"),
  };
}

struct Program {
  std::string path;
  std::string name;
  std::function<Expectation(const std::string&)> expect;
  bool pairs = false;  // two in three inputs are chain_pair()s, the rest generate()d
};

// The five programs; a function, since the paths are set up in another translation unit.
std::vector<Program> programs() {
  return {
      {chainfull, "chainfull",
       [](const std::string& s) { return chain(s, false, false); }, true},
      {chainmix, "chainmix", [](const std::string& s) { return chain(s, true, false); },
       true},
      {chainone, "chainone", [](const std::string& s) { return chain(s, false, true); },
       true},
      {divsplit, "divsplit", divsplit_},
      {triprod, "triprod", triprod_},
  };
}

void PrintTo(const Program& program, std::ostream* out) {
  *out << program.name;
}

class Hostile : public testing::TestWithParam<Program> {};

// Under the sanitizers a run takes several times as long, and what they check is the
// code that each kind of input reaches: there the specials, the first `sanitized_runs`
// draws and every later draw that holds a piece none before it held are run.
#ifdef HOSTILE_SANITIZED
constexpr bool every_draw = false;
#else
constexpr bool every_draw = true;
#endif
constexpr std::size_t inputs_in_all = 3000;
constexpr std::size_t sanitized_runs = 300;

TEST_P(Hostile, EveryInputIsAnsweredOrRefusedCleanly) {
  const Program& program = GetParam();
  std::mt19937_64 rng(std::hash<std::string>{}(program.name));
  int tried = 0, answered = 0, refused = 0, skipped = 0;
  std::vector<std::string> runs;
  std::vector<Expectation> expected;
  Pieces covered;
  const std::vector<std::string> fixed = specials();
  for (std::size_t k = 0; k < inputs_in_all; ++k) {
    Pieces used;
    const std::string input = k < fixed.size()                  ? fixed[k]
                              : program.pairs && rng() % 3 != 0 ? chain_pair(rng, used)
                                                                : generate(rng, used);
    Expectation e = program.expect(input);
    if (e.skip) {
      ++skipped;
      continue;
    }
    const std::size_t before = covered.size();
    covered.insert(used.begin(), used.end());
    if (!every_draw && k >= fixed.size() + sanitized_runs && covered.size() == before) {
      continue;
    }
    runs.push_back(input);
    expected.push_back(std::move(e));
  }
  // Every piece reaches a program in some input that it runs.
  for (const auto& [kind, from] : {std::pair{"edge", &edges}, std::pair{"junk", &junk},
                                   std::pair{"space", &spaces}}) {
    for (std::size_t k = 0; k < from->size(); ++k) {
      EXPECT_TRUE(covered.contains(std::string(kind) + " " + std::to_string(k)))
          << kind << " " << k << " '" << shown((*from)[k]) << "' is in no input run";
    }
  }
  EXPECT_TRUE(covered.contains("digits"));
  EXPECT_EQ(covered.contains("pair"), program.pairs);
  // The programs run several at a time; their results are checked in order.
  const std::vector<Result> results = run_all(program.path, runs);
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Expectation& e = expected[k];
    const Result& r = results[k];
    SCOPED_TRACE(program.name + " <<< '" + shown(runs[k]) + "'");
    ++tried;
    ASSERT_EQ(r.signal, 0) << r.err;
    if (e.answers) {
      ++answered;
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(e.check(r.out)) << r.out;
    } else {
      ++refused;
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      const std::string prefix = program.name + ": ";
      const auto text = lines(r.err);
      EXPECT_TRUE(text && text->size() == 1 && text->front().size() > prefix.size() &&
                  text->front().starts_with(prefix))
          << r.err;
    }
    if (HasFailure()) break;
  }
  std::cout << program.name << ": " << tried << " inputs tried, " << answered
            << " answered, " << refused << " refused, " << skipped
            << " left out as too long a walk\n";
  // Every input is tried, however slow the machine: the generator must cover both
  // outcomes well, each a tenth of the runs at least.
  EXPECT_GT(answered * 10, tried);
  EXPECT_GT(refused * 10, tried);
}

INSTANTIATE_TEST_SUITE_P(Programs, Hostile, testing::ValuesIn(programs()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
