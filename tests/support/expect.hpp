#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.hpp"

// The name of the program at path: the start of its error lines.
inline std::string named(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Checks that program, started as how says, answers input with exactly output, status 0
// and a silent stderr.
inline void answers(const std::string& program, const std::string& input,
                    const std::string& output, const Launch& how = {}) {
  SCOPED_TRACE(program + " <<< '" + input + "'");
  const Result r = run(program, input, how);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, output);
  EXPECT_EQ(r.err, "");
}

// Checks that program, started as how says, refuses input: status 1, nothing on stdout,
// exactly error on stderr.
inline void refuses(const std::string& program, const std::string& input,
                    const std::string& error, const Launch& how = {}) {
  SCOPED_TRACE(program + " <<< '" + input + "'");
  const Result r = run(program, input, how);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, error);
}

// One limit of what a program answers, seen from both sides: an input just inside it with
// its answer, and an input just outside it with the error that follows the program's
// name on its error line.
struct Bound {
  std::string program, inside, answer, outside, error;
};

// Checks every bound from both sides: the input inside answered, the one outside refused.
inline void holds(const std::vector<Bound>& bounds) {
  for (const Bound& b : bounds) {
    answers(b.program, b.inside, b.answer);
    refuses(b.program, b.outside, named(b.program) + ": " + b.error + "\n");
  }
}
