# Configures SOURCE in fresh directories under OUT as if GoogleTest were not installed,
# with GENERATOR and COMPILER, and with the TOOLCHAIN file if not empty: the programs
# alone must configure, while asking for the test suite must stop at configure time with
# a message naming GoogleTest and its Debian package. A cross build, which would build
# GoogleTest from its sources, is given none to find. Then the build of SOURCE as a
# subdirectory of another project, and the trace programs of a configure with
# CHAIN_TRACE, checked against the suite's own, CHAINFULL_TRACE and CHAINMIX_TRACE, under
# the emulator of TARGET's target.cmake.
file(REMOVE_RECURSE "${OUT}")
foreach(tests OFF ON)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${OUT}/${tests}" -G "${GENERATOR}"
            -DCMAKE_CXX_COMPILER=${COMPILER} -DCHAIN_TESTS=${tests}
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
            -DCHAIN_GTEST_SOURCE=${OUT}/no-googletest
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(tests STREQUAL "OFF" AND NOT status EQUAL 0)
    message(FATAL_ERROR "the programs alone do not configure without GoogleTest:\n${err}")
  endif()
  if(tests STREQUAL "ON" AND (status EQUAL 0 OR NOT err MATCHES "GoogleTest"
                              OR NOT err MATCHES "libgtest-dev"))
    message(FATAL_ERROR "without GoogleTest the suite configured with status ${status} "
                        "and did not name GoogleTest and libgtest-dev:\n${out}${err}")
  endif()
endforeach()

# A project that adds SOURCE as a subdirectory, and asks for its own tests, configures
# without the suite, the warnings, the install rules or the packages of this one; natively
# it builds and runs chainone.
file(WRITE "${OUT}/parent/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(parent CXX)
include(CTest)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_subdirectory([[${SOURCE}]] chaintools)
")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${OUT}/parent" -B "${OUT}/parent/build" -G "${GENERATOR}"
          -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a project that adds this one as a subdirectory does not "
                      "configure:\n${err}")
endif()
file(READ "${OUT}/parent/build/compile_commands.json" commands)
if(NOT commands MATCHES "front\\.cpp" OR commands MATCHES "-Wconversion")
  message(FATAL_ERROR "a parent project's compile commands lack the programs or have "
                      "this project's warnings:\n${commands}")
endif()
if(EXISTS "${OUT}/parent/build/CPackConfig.cmake")
  message(FATAL_ERROR "a project that adds this one as a subdirectory gets its packages")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${OUT}/parent/build" --prefix "${OUT}/parent/prefix"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR EXISTS "${OUT}/parent/prefix")
  message(FATAL_ERROR "a parent project's install installed this one's files (status "
                      "${status}):\n${out}${err}")
endif()
if(BUILD_TRACE)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${OUT}/parent/build" --target chainone
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "a parent project does not build chainone:\n${out}${err}")
  endif()
  file(WRITE "${OUT}/input" "5 1\n")
  execute_process(COMMAND "${OUT}/parent/build/chaintools/bin/chainone"
                  INPUT_FILE "${OUT}/input" OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT "${status}:${out}:${err}" STREQUAL "0:32\n:")
    message(FATAL_ERROR "a parent project's chainone <<< '5 1' gave "
                        "'${status}:${out}:${err}'")
  endif()
endif()

# A configure with CHAIN_TRACE and without the suite configures; no install script of it
# names a trace program. With BUILD_TRACE its default build makes chainfull_trace and
# chainmix_trace, which write the same answer and trace as the suite's own, and its
# install puts the five programs alone in place, a chainfull among them that traces
# nothing. It is a Debug build, which compiles in a fraction of the optimised time: what
# it checks is what gets built and installed, and what the walk visits, not its speed.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${OUT}/trace" -G "${GENERATOR}"
          -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCHAIN_TRACE=ON
          -DCHAIN_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a configure with CHAIN_TRACE fails:\n${err}")
endif()
file(GLOB_RECURSE scripts "${OUT}/trace/cmake_install.cmake")
foreach(script IN LISTS scripts)
  file(READ "${script}" text)
  if(text MATCHES "chain(full|mix)_trace")
    message(FATAL_ERROR "${script} installs a trace program")
  endif()
endforeach()
if(NOT BUILD_TRACE)
  return()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${OUT}/trace"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a configure with CHAIN_TRACE does not build (status ${status}):\n"
                      "${out}${err}")
endif()
include(${TARGET})
file(WRITE "${OUT}/input" "3 2\n")
set(traced chainfull_trace chainmix_trace)
set(references "${CHAINFULL_TRACE}" "${CHAINMIX_TRACE}")
foreach(program reference IN ZIP_LISTS traced references)
  foreach(path "${OUT}/trace/bin/${program}" "${reference}")
    execute_process(COMMAND ${emulator} "${path}" INPUT_FILE "${OUT}/input"
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    list(APPEND runs "${status}:${out}:${err}")
  endforeach()
  list(POP_FRONT runs built wanted)
  if(NOT built STREQUAL wanted OR NOT wanted MATCHES "^0:27\n:[0-9]+ [0-9]+ [0-9]+\n")
    message(FATAL_ERROR "the default build's ${program} <<< '3 2' gave '${built}', not "
                        "'${wanted}'")
  endif()
endforeach()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${OUT}/trace" --prefix "${OUT}/trace-prefix"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a configure with CHAIN_TRACE does not install:\n${out}${err}")
endif()
file(GLOB installed RELATIVE "${OUT}/trace-prefix/bin" "${OUT}/trace-prefix/bin/*")
list(SORT installed)
if(NOT installed STREQUAL "chainfull;chainmix;chainone;divsplit;triprod")
  message(FATAL_ERROR "a configure with CHAIN_TRACE installed '${installed}' in bin")
endif()
execute_process(COMMAND ${emulator} "${OUT}/trace-prefix/bin/chainfull"
                INPUT_FILE "${OUT}/input" OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE status)
if(NOT "${status}:${out}:${err}" STREQUAL "0:27\n:")
  message(FATAL_ERROR "the installed chainfull <<< '3 2' gave '${status}:${out}:${err}'")
endif()
