#pragma once

#include <gtest/gtest.h>

#include <string>

#include "run.hpp"

// Checks that program answers input with exactly output, status 0 and a silent stderr.
inline void answers(const std::string& program, const std::string& input,
                    const std::string& output) {
  SCOPED_TRACE(program + " <<< '" + input + "'");
  const Result r = run(program, input);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, output);
  EXPECT_EQ(r.err, "");
}

// Checks that program refuses input: status 1, nothing on stdout, exactly error on
// stderr.
inline void refuses(const std::string& program, const std::string& input,
                    const std::string& error) {
  SCOPED_TRACE(program + " <<< '" + input + "'");
  const Result r = run(program, input);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, error);
}
