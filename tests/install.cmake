# Installs the build in BUILD into a fresh PREFIX and checks that bin/ of the prefix holds
# the five programs and nothing else, and that each of them answers "3 2".
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB installed RELATIVE "${PREFIX}/bin" "${PREFIX}/bin/*")
list(SORT installed)
set(programs chainfull chainmix chainone divsplit triprod)
if(NOT installed STREQUAL programs)
  message(FATAL_ERROR "bin/ holds '${installed}', not '${programs}'")
endif()

file(WRITE "${PREFIX}/input" "3 2\n")
set(answers "27\n" "27\n" "0\n" "-1\n" "60\n")
foreach(program answer IN ZIP_LISTS programs answers)
  execute_process(COMMAND "${PREFIX}/bin/${program}" INPUT_FILE "${PREFIX}/input"
                  OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL answer)
    message(FATAL_ERROR "installed ${program} printed '${out}' (status ${status}), not '${answer}'")
  endif()
endforeach()
