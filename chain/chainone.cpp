#include "front.hpp"

const char name[] = "chainone";
