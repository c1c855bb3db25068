# The project's options, given with -D at configure time.

option(CHAIN_WERROR "Treat compiler warnings as errors" OFF)
option(CHAIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# A plain configure builds the programs alone; the test suite needs GoogleTest, and the
# presets other than "programs" turn both on. A recipe's BUILD_TESTING, CMake's
# convention, gives the default, where this project is built alone: a project that adds
# it as a subdirectory does not run its suite.
set(tests_default OFF)
if(BUILD_TESTING AND PROJECT_IS_TOP_LEVEL)
  set(tests_default ON)
endif()
option(CHAIN_TESTS "Build the test suite (needs GoogleTest); BUILD_TESTING's by default"
       ${tests_default})
# The package test and the configure test's builds of fresh trees check what CMake and
# CPack make of the project: a build beside another of the same sources that runs them
# can leave them out, as the clang and the sanitize presets leave them to release.
option(CHAIN_BUILD_SYSTEM_TESTS
       "Test the package, and build fresh trees in the configure test (OFF: neither)" ON)
option(CHAIN_BENCH "Build the benchmark helpers" OFF)
# The trace programs chainfull_trace and chainmix_trace write every value that the walks
# visit on standard error: tools for checking the walk, never installed, and built with
# the test suite whatever this says.
option(CHAIN_TRACE "Build chainfull_trace and chainmix_trace, which trace their walks" OFF)
# CHAIN_PATH pins the programs, the in-process tests and the benchmark to the sweeps of
# one instruction set, for measuring each on a processor that has more; auto takes the
# widest the processor runs. A processor without the set named gets the widest it runs.
set(CHAIN_PATH auto CACHE STRING "The sweeps the programs use: auto, base, avx2 or avx512")
set_property(CACHE CHAIN_PATH PROPERTY STRINGS auto base avx2 avx512)
if(NOT CHAIN_PATH MATCHES "^(auto|base|avx2|avx512)$")
  message(FATAL_ERROR "CHAIN_PATH is '${CHAIN_PATH}', not auto, base, avx2 or avx512")
endif()
option(CHAIN_HARDENING "Add the hardening flags that the flags given do not choose" ON)
# The test suite's: where a cross build finds GoogleTest's sources to build, and the
# factor of its time limits, which tests/CMakeLists.txt works out when it is empty.
set(CHAIN_GTEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest's sources, built for the target of a cross build")
set(CHAIN_EMULATION_FACTOR "" CACHE STRING "How many times longer than optimised code \
natively on an idle machine the tests may take (empty: worked out from the build)")
if(NOT CHAIN_EMULATION_FACTOR MATCHES "^([1-9][0-9]*)?$")
  message(FATAL_ERROR "CHAIN_EMULATION_FACTOR is '${CHAIN_EMULATION_FACTOR}', not a "
                      "whole number from 1 up")
endif()

# The install components: programs, manuals, and the two files that Debian's layout
# wants, each of which an option leaves out.
option(CHAIN_INSTALL_COPYRIGHT
       "Install the license as DOCDIR/copyright, Debian's copyright file (component copyright)"
       ON)
option(CHAIN_INSTALL_CHANGELOG
       "Install the changelog, in Debian's format, in DOCDIR (component changelog)" ON)

option(CHAIN_COMPRESS_DOCS
       "Build the manual pages and the changelog gzipped, and install them so (OFF: as they are)"
       ON)
set(CHAIN_MAINTAINER "the chaintools authors <chaintools@example.org>"
    CACHE STRING "Maintainer named in the Debian package")
# The project has no home page of its own: a packager who ships one names it, and the
# package gets a Homepage field only then.
set(CHAIN_HOMEPAGE "" CACHE STRING "Home page named in the packages (empty: none)")
