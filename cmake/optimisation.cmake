# CHAIN_OPTIMISED: whether the compiler optimises with the flags given and those of the
# build type (none for an empty one, as a distribution's noopt or a Debug build has),
# asked of the compiler itself; cached under a name that holds the flags, so that other
# flags ask again. An unoptimised build is said in the configure's summary, its tests
# get longer time limits, and the check of the optimised machine code is skipped.
include(CheckCXXSourceCompiles)
set(type_flags "")
if(CMAKE_BUILD_TYPE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  set(type_flags "${CMAKE_CXX_FLAGS_${type}}")
endif()
string(MD5 flags_key "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_FLAGS} ${type_flags}")
set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_BUILD_TYPE}")
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
#ifndef __OPTIMIZE__
#error the compiler does not optimise
#endif
int main() {}
]] CHAIN_OPTIMISED_${flags_key})
unset(CMAKE_REQUIRED_QUIET)
set(CHAIN_OPTIMISED OFF)
if(CHAIN_OPTIMISED_${flags_key})
  set(CHAIN_OPTIMISED ON)
endif()
