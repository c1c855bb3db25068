#pragma once

#include <cstdint>

// Supplied by the program's entry unit: its name, the prefix of its error messages.
extern const char name[];

// Supplied by the program's counter variant: the chain count of (a, b), reduced modulo
// `mod`, for every (a, b) that refuse() lets through.
std::int64_t f(std::int64_t a, std::int64_t b);

// Supplied by the program's counter variant: why f cannot answer (a, b), or nullptr.
const char* refuse(std::int64_t a, std::int64_t b);

// Reads a and b from standard input and writes f(a, b) on one line. Returns the exit
// status: 0, or 1 after one error line on standard error and nothing on standard output.
int solve();
