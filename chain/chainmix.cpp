/*
 * Holds the text chainmix in a constant character array.
 */
#include "front.hpp"

const char name[] = "chainmix";
