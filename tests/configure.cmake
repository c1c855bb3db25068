# Configures SOURCE in fresh directories under OUT as if GoogleTest were not installed,
# with GENERATOR and COMPILER, and with the TOOLCHAIN file if not empty: the programs
# alone must configure, while asking for the test suite must stop at configure time with
# a message naming GoogleTest and its Debian package. A cross build, which would build
# GoogleTest from its sources, is given none to find. A trace build must refuse to
# install.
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
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a trace build does not configure:\n${err}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${OUT}/trace" --prefix "${OUT}/trace-prefix"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "trace build" OR EXISTS "${OUT}/trace-prefix")
  message(FATAL_ERROR "a trace build installed (status ${status}):\n${out}${err}")
endif()
