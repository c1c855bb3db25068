#include "front.hpp"

const char name[] = "chainfull";
