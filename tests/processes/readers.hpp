#pragma once

#include <string>
#include <vector>

#include "run.hpp"

// A program under test: its path, its name (the start of its error lines), the names of
// the numbers it reads, in order, and an input it answers with its answer.
struct Reader {
  std::string path, name;
  std::vector<std::string> numbers;
  int bits;  // the width of their type
  std::string sample, answer;
};

// The five programs, as the tests that treat them alike see them.
inline std::vector<Reader> readers() {
  return {
      {chainfull, "chainfull", {"a", "b"}, 64, "3 2", "27\n"},
      {chainmix, "chainmix", {"a", "b"}, 64, "3 2", "27\n"},
      {chainone, "chainone", {"a", "b"}, 64, "5 1", "32\n"},
      {divsplit, "divsplit", {"n", "k"}, 32, "60 7", "3\n6 5 2 \n"},
      {triprod, "triprod", {"n"}, 32, "10", "1320\n"},
  };
}
