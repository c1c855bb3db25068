# Configures SOURCE in fresh directories under OUT as if GoogleTest were not installed,
# with GENERATOR and COMPILER, and with the TOOLCHAIN file if not empty: the programs
# alone must configure, while asking for the test suite must stop at configure time with
# a message naming GoogleTest and its Debian package. A cross build, which would build
# GoogleTest from its sources, is given none to find. A trace build (CHAIN_TRACE) must
# refuse to install, and with BUILD_TRACE it must build chainfull and chainmix that
# write the same answer and trace as the suite's own trace builds CHAINFULL_TRACE and
# CHAINMIX_TRACE, run under the emulator of TARGET's target.cmake.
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

# A trace build configures, and its install stops before it has put anything in place.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${OUT}/trace" -G "${GENERATOR}"
          -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCHAIN_TRACE=ON
          -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a trace build does not configure:\n${err}")
endif()
if(BUILD_TRACE)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${OUT}/trace" --target chainfull chainmix
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "a trace build does not build (status ${status}):\n${out}${err}")
  endif()
  include(${TARGET})
  file(WRITE "${OUT}/input" "3 2\n")
  set(traced chainfull chainmix)
  set(references "${CHAINFULL_TRACE}" "${CHAINMIX_TRACE}")
  foreach(program reference IN ZIP_LISTS traced references)
    foreach(path "${OUT}/trace/bin/${program}" "${reference}")
      execute_process(COMMAND ${emulator} "${path}" INPUT_FILE "${OUT}/input"
                      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
      list(APPEND runs "${status}:${out}:${err}")
    endforeach()
    list(POP_FRONT runs built wanted)
    if(NOT built STREQUAL wanted OR NOT wanted MATCHES "^0:27\n:[0-9]+ [0-9]+ [0-9]+\n")
      message(FATAL_ERROR "the trace build's ${program} <<< '3 2' gave '${built}', not "
                          "'${wanted}'")
    endif()
  endforeach()
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${OUT}/trace" --prefix "${OUT}/trace-prefix"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "trace build" OR EXISTS "${OUT}/trace-prefix")
  message(FATAL_ERROR "a trace build installed (status ${status}):\n${out}${err}")
endif()
