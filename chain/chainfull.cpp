/*
 * Gives main() the name chainfull; front.hpp's extern declaration lets this const array be linked
 * from other units.
 */
#include "front.hpp"

const char chain::program[] = "chainfull";
