// What the README and the manual pages say, against the programs: every example of the
// README runs as it is shown, and every figure and rule that they state in prose is
// found in their text and holds for the programs. A claim whose text changes must be
// checked anew here, and a program that changes under a claim fails it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "expect.hpp"
#include "oracle.hpp"
#include "run.hpp"

namespace {

// The whole text of the file at path, relative to the top of the source tree.
std::string source(const std::string& path) {
  std::ifstream in(std::string(SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// text with every run of white space made one space.
std::string folded(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  return out;
}

// The text a reader of a manual page sees, roughly: comments dropped, each macro line
// without its macro, the escapes of -, <=, >= and != written out, white space folded.
std::string page_text(const std::string& roff) {
  std::istringstream in(roff);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".\\\"", 0) == 0) continue;
    if (line.rfind('.', 0) == 0) {
      const std::size_t space = line.find(' ');
      line = space == std::string::npos ? "" : line.substr(space + 1);
    }
    out += line + "\n";
  }
  for (const auto& [escape, seen] : std::vector<std::pair<std::string, std::string>>{
           {"\\-", "-"}, {"\\(<=", "<="}, {"\\(>=", ">="}, {"\\(!=", "!="}}) {
    for (std::size_t at = out.find(escape); at != std::string::npos;
         at = out.find(escape))
      out.replace(at, escape.size(), seen);
  }
  return folded(out);
}

// The text of a document as the claims below quote it: a page as page_text() gives it,
// anything else with its white space folded.
std::string document(const std::string& path) {
  const std::string text = source(path);
  return path.ends_with(".1") ? page_text(text) : folded(text);
}

// The number of lines of text.
std::int64_t lines_in(const std::string& text) {
  std::int64_t n = 0;
  for (const char c : text) n += c == '\n';
  return n;
}

// x^n for small whole numbers, exactly.
std::int64_t raised(std::int64_t x, std::int64_t n) {
  std::int64_t p = 1;
  for (std::int64_t k = 0; k < n; ++k) p *= x;
  return p;
}

// Checks that the trace build of program visits, at every small a and b >= last_b, as
// many values as count(a, b) says.
void visits_as(const std::string& traced, std::int64_t last_b,
               const std::function<std::int64_t(std::int64_t, std::int64_t)>& count) {
  for (std::int64_t a = 1; a <= 5; ++a) {
    for (std::int64_t b = last_b; b <= last_b + 3; ++b) {
      const std::string input = std::to_string(a) + " " + std::to_string(b);
      SCOPED_TRACE(named(traced) + " <<< '" + input + "'");
      const Result r = run(traced, input);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(lines_in(r.err), count(a, b));
    }
  }
}

// The examples of a Markdown document: in its ```sh blocks, each line "$ COMMAND" with
// the lines after it up to the next "$ " line or the block's end, which are what the
// command prints.
struct Example {
  std::string command, printed;
};
std::vector<Example> examples_in(const std::string& markdown) {
  std::vector<Example> out;
  std::istringstream in(markdown);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      inside = !inside && line == "```sh";
      continue;
    }
    if (!inside) continue;
    if (line.rfind("$ ", 0) != 0) {
      if (!out.empty()) out.back().printed += line + "\n";
      continue;
    }
    out.push_back({line.substr(2), ""});
  }
  return out;
}

// Each example runs as it is shown, by the shell, with the programs on the path.
TEST(Docs, TheReadmeExamplesPrintWhatTheyShow) {
  const std::vector<Example> examples = examples_in(source("README.md"));
  EXPECT_GE(examples.size(), 5u);
  for (const Example& e : examples) {
    SCOPED_TRACE("$ " + e.command);
    const Result r = run_shell(e.command);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out + r.err, e.printed);
    EXPECT_EQ(r.status, r.err.empty() ? 0 : 1);
    if (!r.err.empty()) {
      EXPECT_EQ(r.out, "");
    }
  }
}

// A claim: text quoted from a document, its white space folded, and the check of the
// programs that makes it true.
struct Claim {
  std::string path, quote;
  std::function<void()> holds;
};

// The number of values each walk visits, every level counted: x^a + (x - 1)^a - 1 with
// x = b + 1 for chainfull and x = b for chainmix.
void visits_are_counted_so() {
  visits_as(chainfull_trace, 1,
            [](auto a, auto b) { return raised(b + 1, a) + raised(b, a) - 1; });
  visits_as(chainmix_trace, 2,
            [](auto a, auto b) { return raised(b, a) + raised(b - 1, a) - 1; });
}

// Checks that the trace build of program visits at most x^a values at its last level,
// `last_b`, with x = b + 1 for chainfull (last_b 1) and x = b for chainmix (last_b 2),
// and exactly that many when the last level is the top one.
void last_level_visits(const std::string& traced, std::int64_t last_b) {
  for (std::int64_t a = 1; a <= 5; ++a) {
    for (std::int64_t b = last_b; b <= last_b + 3; ++b) {
      const std::string input = std::to_string(a) + " " + std::to_string(b);
      SCOPED_TRACE(named(traced) + " <<< '" + input + "'");
      std::istringstream trace(run(traced, input).err);
      std::int64_t n = 0;
      for (std::string line; std::getline(trace, line);)
        n += line.rfind(std::to_string(last_b) + " ", 0) == 0;
      const std::int64_t most = raised(b + 2 - last_b, a);
      EXPECT_LE(n, most);
      if (b == last_b) {
        EXPECT_EQ(n, most);
      }
    }
  }
}

// chainmix answers b = 1 for any a >= 0 and walks only a <= 62.
void chainmix_walks_a_up_to_62() {
  answers(chainmix, "63 1", "291172004\n");
  answers(chainmix, "9223372036854775807 1", std::to_string(power(2, INT64_MAX)) + "\n");
  refuses(chainmix, "63 2", "chainmix: a must be at most 62, not 63\n");
  refuses(chainmix, "63 -1", "chainmix: a must be at most 62, not 63\n");
  refuses(chainmix, "-1 1", "chainmix: a must be 0 or more, not -1\n");
}

// chainone refuses a < 0 only with b = 1, and answers 0 for every other b.
void chainone_refuses_negative_a_only_with_b_1() {
  for (const char* input : {"-5 0", "-5 2", "-9223372036854775808 -1"}) {
    answers(chainone, input, "0\n");
  }
  refuses(chainone, "-5 1", "chainone: a must be 0 or more when b is 1, not -5\n");
}

// The product at each end of the 32-bit n is at least 2^92 and below 2^93 in size, and
// the one at the lower end negative: 93 bits and a sign. Both are 28 digits long, so
// comparing the text compares the numbers.
void triprod_needs_94_bits() {
  const std::string low = "4951760157141521099596496896";   // 2^92
  const std::string high = "9903520314283042199192993792";  // 2^93
  for (const char* n : {"-2147483648", "2147483647"}) {
    SCOPED_TRACE(n);
    std::string product = run(triprod, n).out;
    ASSERT_FALSE(product.empty());
    EXPECT_EQ(product[0] == '-', n[0] == '-');
    if (product[0] == '-') product.erase(0, 1);
    product.pop_back();
    ASSERT_EQ(product.size(), low.size()) << product;
    EXPECT_GE(product, low);
    EXPECT_LT(product, high);
  }
}

TEST(Docs, EveryClaimIsInItsTextAndHolds) {
  const std::vector<Claim> claims = {
      {"README.md",
       "`man -l man/chainfull.1` (which `man/chainmix.1` and `man/chainone.1` lead to as "
       "well)",
       [] {
         const std::string page = source("man/chainfull.1");
         EXPECT_EQ(source("man/chainmix.1"), page);
         EXPECT_EQ(source("man/chainone.1"), page);
       }},
      {"README.md", "| chainone | every a and b | a < 0 with b = 1 |",
       chainone_refuses_negative_a_only_with_b_1},
      {"man/triprod.1", "it needs up to 94 bits", triprod_needs_94_bits},
      {"README.md", "`1 100000000` (100000001)",
       [] {
         answers(chainfull, "1 100000000", "100000001\n");
         answers(chainmix, "1 100000000", "100000001\n");
       }},
      {"man/chainfull.1", "for a, b >= 1, so 34 and 8 for 3 2",
       [] {
         EXPECT_EQ(lines_in(run(chainfull_trace, "3 2").err), 34);
         EXPECT_EQ(lines_in(run(chainmix_trace, "3 2").err), 8);
       }},
      {"man/chainfull.1",
       "chainfull visits at most (b + 1)^a values at its last level and chainmix at most "
       "b^a at its last walked level",
       [] {
         last_level_visits(chainfull_trace, 1);
         last_level_visits(chainmix_trace, 2);
       }},
      {"man/chainfull.1",
       "(b + 1)^a + b^a - 1 for chainfull and b^a + (b - 1)^a - 1 for chainmix",
       visits_are_counted_so},
      {"README.md",
       "| chainmix | as chainfull, and b = 1 for every a ≥ 0 | a < 0 or b < 0 when "
       "neither "
       "is 0; a > 62 with b ≥ 2 |",
       chainmix_walks_a_up_to_62},
      {"man/chainfull.1",
       "answers as chainfull does, and also b = 1 for every a >= 0. It refuses a < 0 and "
       "b < 0 when neither number is 0, and a > 62 when b >= 2.",
       chainmix_walks_a_up_to_62},
  };
  for (const Claim& claim : claims) {
    SCOPED_TRACE(claim.path + ": '" + claim.quote + "'");
    EXPECT_NE(document(claim.path).find(claim.quote), std::string::npos)
        << "not in the text";
    claim.holds();
  }
}

}  // namespace
