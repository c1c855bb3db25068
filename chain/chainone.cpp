/*
 * Supplies chainone as the name that main() sets before solve() runs.
 */
#include "front.hpp"

const char chain::program[] = "chainone";
