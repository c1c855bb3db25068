# Installs the build in BUILD into a fresh PREFIX and checks what lands there: exactly
# the tree of check_tree(), programs that answer "3 2", and manual pages whose every
# example the installed programs reproduce (read with GZIP where they are compressed).
# SCRATCH is a fresh directory for input files; TARGET the build's target.cmake.
file(REMOVE_RECURSE "${PREFIX}" "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tree.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/examples.cmake)
check_tree("${PREFIX}" "")
check_programs("${PREFIX}/bin" "${SCRATCH}")
set(man1 "${PREFIX}/share/man/man1")

foreach(page chainfull divsplit triprod)
  set(path "${man1}/${page}.1${compressed_suffix}")
  if(compressed_suffix)
    execute_process(COMMAND "${GZIP}" -dc "${path}" OUTPUT_VARIABLE text
                    COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(READ "${path}" text)
  endif()
  check_examples(${page}.1 "${text}" "${PREFIX}/bin" "${SCRATCH}")
endforeach()
