// What all five programs have in common, through their executables, one table over the
// five: how they read their numbers, refuse what they cannot read or is not there, ignore
// their arguments, and fail when their answer cannot be written; and, in process, their
// shared error line.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "error.hpp"
#include "expect.hpp"
#include "readers.hpp"
#include "run.hpp"

namespace {

using namespace std::string_literals;

TEST(Input, UnreadableInputIsRefused) {
  // The input, which of the numbers it fails on, and why.
  struct Case {
    std::string input;
    std::size_t at;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"", 0, "is missing"},
      {" \n\t", 0, "is missing"},
      {"-", 0, "is not an integer: '-'"},
      {"+", 0, "is not an integer: '+'"},
      {"-\n", 0, "is not an integer: '-'"},
      {"x 2", 0, "is not an integer: 'x'"},
      {".5", 0, "is not an integer: '.5'"},
      {"- 3 2", 0, "is not an integer: '-'"},
      {"--3 2", 0, "is not an integer: '--3'"},
      {"99999999999999999999999999 1", 0,
       "is out of the {bits}-bit range: '99999999999999999999...'"},
      {"-99999999999999999999999999 1", 0,
       "is out of the {bits}-bit range: '-9999999999999999999...'"},
      {"3", 1, "is missing"},
      {"3 \n ", 1, "is missing"},
      {"3 y", 1, "is not an integer: 'y'"},
      {"3 -", 1, "is not an integer: '-'"},
      {"3\n+", 1, "is not an integer: '+'"},
      {"1 99999999999999999999999999", 1,
       "is out of the {bits}-bit range: '99999999999999999999...'"},
      // A NUL byte is a character like any other, neither white space nor an end; CR,
      // VT and FF are white space, so input of nothing else ends before the number.
      {"\0"s, 0, "is not an integer: '\\0'"},
      {"\0 3 2"s, 0, "is not an integer: '\\0'"},
      {"\r", 0, "is missing"},
      {"\v", 0, "is missing"},
      {"\f", 0, "is missing"},
      {"\r\n\v\f", 0, "is missing"},
      {"\r-", 0, "is not an integer: '-'"},
      {"3 \0 2"s, 1, "is not an integer: '\\0'"},
      {"3\r\n", 1, "is missing"},
      {"3\v", 1, "is missing"},
      {"3\f", 1, "is missing"},
      {"3\f\v\r\n\r", 1, "is missing"},
      {"3\v+", 1, "is not an integer: '+'"},
  };
  for (const Reader& p : readers()) {
    for (const Case& c : cases) {
      if (c.at >= p.numbers.size()) continue;  // triprod reads only n
      std::string why = c.why;
      if (const auto at = why.find("{bits}"); at != std::string::npos) {
        why.replace(at, 6, std::to_string(p.bits));
      }
      refuses(p.path, c.input, p.name + ": " + p.numbers[c.at] + " " + why + "\n");
    }
  }
}

// The word that cannot be read is quoted up to the next white space, cut after 20 bytes,
// with every byte that a terminal would not show as itself escaped, and the backslash
// too. Reading stops at the first byte that is not a digit, but when what follows cannot
// be read, the word refused is the whole one typed, the number before it with it, as in
// 3x; with white space between them, the word after it alone.
TEST(Input, TheRefusedWordIsQuotedAsTyped) {
  // The input, which of the numbers the refusal names, and the word quoted.
  struct Case {
    std::string input;
    std::size_t at;
    std::string quote;
  };
  const std::vector<Case> cases = {
      {"3x 2", 0, "'3x'"},
      {"3.0 2", 0, "'3.0'"},
      {"0x3 2", 0, "'0x3'"},
      {"3,2", 0, "'3,2'"},
      {"-3+x 2", 0, "'-3+x'"},
      {"3 abcdefghijklmnopqrst 2", 1, "'abcdefghijklmnopqrst'"},
      {"3 abcdefghijklmnopqrstu 2", 1, "'abcdefghijklmnopqrst...'"},
      {"3 " + std::string(100000, 'z'), 1, "'zzzzzzzzzzzzzzzzzzzz...'"},
      {"1234567890abcdefghij 2", 0, "'1234567890abcdefghij'"},
      {"1234567890abcdefghijk 2", 0, "'1234567890abcdefghij...'"},
      {"3\x01\x7f\xff\\\x1b[2J\t2"s, 0, R"('3\x01\x7f\xff\\\x1b[2J')"},
      {"3 \x01\x7f\xff\\\x1b[2J\t2"s, 1, R"('\x01\x7f\xff\\\x1b[2J')"},
      {"3 +-5", 1, "'+-5'"},
      {"3\0"s, 0, "'3\\0'"},
      {"3 \0"s, 1, "'\\0'"},
  };
  for (const Reader& p : readers()) {
    if (p.numbers.size() < 2) continue;  // triprod reads only n
    for (const Case& c : cases) {
      refuses(p.path, c.input,
              p.name + ": " + p.numbers[c.at] + " is not an integer: " + c.quote + "\n");
    }
    refuses(p.path, "3 1234567890123456789012345",
            p.name + ": " + p.numbers[1] + " is out of the " + std::to_string(p.bits) +
                "-bit range: '12345678901234567890...'\n");
  }
  refuses(triprod, "\x01",
          R"(triprod: n is not an integer: '\x01')"
          "\n");
}

// Every kind of white space before, between and after the numbers, CR LF line ends among
// them, is skipped; a NUL after the last number is never read.
TEST(Input, EveryKindOfWhiteSpaceSeparatesTheNumbers) {
  const std::vector<std::string> spaces = {"\t", "\n",   "\r",         "\v",
                                           "\f", "\r\n", " \t\r\n\v\f"};
  for (const Reader& p : readers()) {
    for (const std::string& space : spaces) {
      std::string input = space;
      std::istringstream words(p.sample);
      for (std::string word; words >> word;) input += word + space;
      answers(p.path, input, p.answer);
    }
    answers(p.path, p.sample + "\0"s, p.answer);
  }
}

// Standard input closed, or a directory, or a read that fails right after the digits of
// the last number (a terminal that hangs up, a non-blocking pipe that is empty): reading
// fails, which is not the input's fault and no end of it, and the line says why as the
// system does.
TEST(Input, AReadErrorIsItsOwnErrorWithTheReason) {
  const std::vector<std::pair<Stdin, std::string>> cases = {
      {Stdin::closed, "Bad file descriptor"},
      {Stdin::directory, "Is a directory"},
      {Stdin::hangup, "Input/output error"},
      {Stdin::nonblocking, "Resource temporarily unavailable"},
  };
  for (const Reader& p : readers()) {
    for (const auto& [in, reason] : cases) {
      refuses(p.path, p.sample, p.name + ": cannot read the input: " + reason + "\n",
              Launch{.in = in});
    }
  }
}

TEST(Input, NumbersAreReadUpToTheEndsOfTheirType) {
  const std::string max = "9223372036854775807", min = "-9223372036854775808";
  const std::string over = "9223372036854775808", under = "-9223372036854775809";
  // The error about x, quoting the word read.
  const auto beyond = [](const std::string& x, int bits, const std::string& word) {
    return x + " is out of the " + std::to_string(bits) + "-bit range: '" + word + "'";
  };
  std::vector<Bound> bounds;
  for (const std::string& program : {chainfull, chainmix, chainone}) {
    // f(a, 0) and f(0, b) need no walk; chainone answers 0 for every b but 1.
    const std::string one = program == chainone ? "0\n" : "1\n";
    bounds.insert(bounds.end(),
                  {
                      {program, max + " 0", one, over + " 0", beyond("a", 64, over)},
                      {program, min + " 0", one, under + " 0", beyond("a", 64, under)},
                      {program, "0 " + max, one, "0 " + over, beyond("b", 64, over)},
                      {program, "0 " + min, one, "0 " + under, beyond("b", 64, under)},
                  });
  }
  bounds.insert(bounds.end(),
                {
                    {divsplit, "2147483647 2147483647", "1\n2147483647 \n",
                     "2147483648 2147483647", beyond("n", 32, "2147483648")},
                    {divsplit, "-2147483648 5", "-1\n", "-2147483649 5",
                     beyond("n", 32, "-2147483649")},
                    {divsplit, "1 2147483647", "0\n\n", "1 2147483648",
                     beyond("k", 32, "2147483648")},
                    {divsplit, "1 -2147483648", "0\n\n", "1 -2147483649",
                     beyond("k", 32, "-2147483649")},
                    {triprod, "2147483647", "9903520314283042197045510144\n",
                     "2147483648", beyond("n", 32, "2147483648")},
                    {triprod, "-2147483648", "-9903520300447984148205797376\n",
                     "-2147483649", beyond("n", 32, "-2147483649")},
                });
  holds(bounds);
}

// No program reads its arguments: none of them changes an answer or a refusal, or makes
// a program print anything else, such as a usage.
TEST(Arguments, ChangeNothing) {
  const std::vector<std::vector<std::string>> lists = {
      {"--help"}, {"-h"}, {"--version"}, {"-x", "5"}, {"-"},
      {"--"},     {""},   {"4", "4"},    {"/"},       {std::string(10000, 'y')},
  };
  for (const Reader& p : readers()) {
    for (const std::vector<std::string>& args : lists) {
      SCOPED_TRACE("arguments '" + shown(args.front()) + "'" +
                   (args.size() > 1 ? " '" + args.back() + "'" : ""));
      const Launch how{.args = args};
      answers(p.path, p.sample, p.answer, how);
      refuses(p.path, "x",
              p.name + ": " + p.numbers.front() + " is not an integer: 'x'\n", how);
      // A number missing says where the numbers come from.
      refuses(p.path, p.numbers.size() > 1 ? "1" : "",
              p.name + ": " + p.numbers.back() +
                  " is missing from standard input; arguments are ignored\n",
              how);
    }
  }
}

// At a terminal, where a program would wait in silence for input while its user thinks
// it reads its arguments, one line says that it does not and how to give the numbers,
// with an example that runs, and it goes on to answer what is typed. Without arguments
// nothing is said.
TEST(Arguments, AtATerminalAreSaidToBeIgnored) {
  for (const Reader& p : readers()) {
    std::string numbers = p.numbers.front();
    if (p.numbers.size() > 1) numbers += " and " + p.numbers.back();
    const std::string hint = p.name + ": arguments are ignored; type " + numbers +
                             " and press Enter, or run: ";
    SCOPED_TRACE(p.name);
    const Result r =
        run(p.path, p.sample,
            Launch{.args = {"3", "2"}, .in = Stdin::typed, .tty = Terminal::err});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, p.answer);
    ASSERT_EQ(r.err.rfind(hint, 0), 0u) << r.err;
    // The example runs as shown: "echo INPUT | PROGRAM", then a terminal's line end.
    const std::string example = r.err.substr(hint.size());
    const std::string tail = " | " + p.name + "\r\n";
    ASSERT_EQ(example.rfind("echo ", 0), 0u) << example;
    ASSERT_GE(example.size(), 5 + tail.size()) << example;
    ASSERT_EQ(example.substr(example.size() - tail.size()), tail) << example;
    const Result shown_run =
        run(p.path, example.substr(5, example.size() - 5 - tail.size()) + "\n");
    EXPECT_EQ(shown_run.status, 0) << example;
    EXPECT_EQ(shown_run.err, "") << example;
    answers(p.path, p.sample, p.answer, Launch{.in = Stdin::typed, .tty = Terminal::err});
  }
}

// A closed standard output, or one open only for reading, is found before anything is
// computed: at once even for a walk that would outlast every time limit.
TEST(Output, AClosedOneIsFoundAtOnce) {
  for (const Reader& p : readers()) {
    for (const Stdout output : {Stdout::closed, Stdout::read_only}) {
      refuses(p.path, p.sample,
              p.name + ": cannot write the answer: Bad file descriptor\n",
              Launch{.output = output});
    }
  }
  for (const std::string& program : {chainfull, chainmix}) {
    for (const Stdout output : {Stdout::closed, Stdout::read_only}) {
      refuses(program, "62 1000000000",
              named(program) + ": cannot write the answer: Bad file descriptor\r\n",
              Launch{.tty = Terminal::err, .output = output});
    }
  }
}

// Every output path of every program, written to a full disk and to a file that takes
// only the first `limit` bytes of the answer, for every limit short of the whole: each
// write that fails is an error that gives the system's reason, and nothing passes for
// success. The program sees the failure when SIGXFSZ is ignored; at its default
// disposition the signal ends it.
TEST(Output, EveryFailedWriteIsAnErrorWithTheReason) {
  struct Case {
    std::string program, input, answer;
  };
  const std::vector<Case> cases = {
      {chainfull, "4 4", "625\n"},
      {chainmix, "100 1", "976371285\n"},
      {chainmix, "4 4", "625\n"},
      {chainone, "100 1", "976371285\n"},
      {chainone, "3 2", "0\n"},
      {divsplit, "60 7", "3\n6 5 2 \n"},  // a split
      {divsplit, "1 5", "0\n\n"},         // n = 1: no factors
      {divsplit, "97 96", "-1\n"},        // no split
      {triprod, "2147483647", "9903520314283042197045510144\n"},
  };
  const bool full = access("/dev/full", W_OK) == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " <<< '" + c.input + "'");
    const std::string error = named(c.program) + ": cannot write the answer: ";
    if (full) {
      refuses(c.program, c.input, error + "No space left on device\n",
              Launch{.sink = "/dev/full"});
    }
    for (std::size_t limit = 0; limit < c.answer.size(); ++limit) {
      SCOPED_TRACE("a file of at most " + std::to_string(limit) + " bytes");
      const auto bytes = static_cast<long long>(limit);
      const Result r = run(c.program, c.input, Launch{.limit = bytes, .ignore = true});
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, c.answer.substr(0, limit));
      EXPECT_EQ(r.err, error + "File too large\n");
      const Result killed = run(c.program, c.input, Launch{.limit = bytes});
      EXPECT_TRUE(killed.signal == SIGXFSZ ||
                  (killed.status == 1 && killed.err == error + "File too large\n"))
          << "status " << killed.status << ", signal " << killed.signal;
    }
    const auto whole = static_cast<long long>(c.answer.size());
    answers(c.program, c.input, c.answer, Launch{.limit = whole, .ignore = true});
  }
  if (!full) std::cout << "no /dev/full here: only file size limits tested\n";
}

// A failure the system gives no reason for (errno 0) keeps the bare message: no ": " and
// no "Success" after it.
TEST(ErrorLine, GivesAReasonOnlyWhenThereIsOne) {
  std::ostringstream err;
  std::streambuf* const kept = std::cerr.rdbuf(err.rdbuf());
  io::set_program_name("prog");
  const int status = io::fail("cannot write the answer", 0);
  io::fail("cannot read the input", EISDIR);
  std::cerr.rdbuf(kept);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(
      err.str(),
      "prog: cannot write the answer\nprog: cannot read the input: Is a directory\n");
}

// The harness itself: a run that outlasts its limit, not asked to, fails the test that
// made it, naming the program and the input; a walk of 2^62 values cannot end first, so
// its limit is 0.05 s in every build, unscaled.
TEST(Harness, ARunKilledAtItsLimitFailsItsTest) {
  EXPECT_NONFATAL_FAILURE(run(chainfull, "62 1", Launch{.seconds = 0.05 / limit_factor}),
                          "chainfull <<< '62 1' still running after");
}

}  // namespace
