# Installs the build in BUILD into a fresh PREFIX and checks what lands there: exactly
# the tree of check_tree(), programs that answer "3 2", and manual pages that are clean
# under MANDOC -T lint and whose every example the installed programs reproduce.
# SCRATCH is a fresh directory for input files; TARGET the build's target.cmake.
file(REMOVE_RECURSE "${PREFIX}" "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tree.cmake)
check_tree("${PREFIX}" "")
check_programs("${PREFIX}/bin" "${SCRATCH}")
set(man1 "${PREFIX}/share/man/man1")

# Runs the example "$ echo INPUT | PROGRAM" of a page and checks that the installed
# PROGRAM prints `shown`: an answer on standard output with status 0, or an error line
# on standard error with status 1 and nothing on standard output. The page cannot show
# a line's trailing spaces (the lint refuses them), so they are dropped before comparing.
function(check_example page command shown)
  if(NOT command MATCHES "^echo (.*) \\| ([a-z]+)$")
    message(FATAL_ERROR "${page}: cannot run the example '$ ${command}'")
  endif()
  set(program "${CMAKE_MATCH_2}")
  file(WRITE "${SCRATCH}/input" "${CMAKE_MATCH_1}\n")
  execute_process(COMMAND ${emulator} "${PREFIX}/bin/${program}" INPUT_FILE "${SCRATCH}/input"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(REGEX REPLACE " +\n" "\n" printed "${out}${err}")
  if(err STREQUAL "")
    set(want 0)
  else()
    set(want 1)
  endif()
  if(NOT printed STREQUAL shown OR NOT status EQUAL want OR (want AND out))
    message(FATAL_ERROR "${page}: '$ ${command}' shows '${shown}', but the program "
                        "printed '${out}' and '${err}' with status ${status}")
  endif()
endfunction()

foreach(page chainfull divsplit triprod)
  execute_process(COMMAND "${GZIP}" -dc "${man1}/${page}.1.gz" OUTPUT_VARIABLE text
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${GZIP}" -dc "${man1}/${page}.1.gz" COMMAND "${MANDOC}" -T lint
                  OUTPUT_VARIABLE lint ERROR_VARIABLE lint RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT lint STREQUAL "")
    message(FATAL_ERROR "${page}.1 does not lint clean (status ${status}):\n${lint}")
  endif()

  if(NOT text MATCHES "\n\\.Sh EXAMPLES\n\\.Bd -literal[^\n]*\n(.*)\n\\.Ed\n")
    message(FATAL_ERROR "${page}.1 has no literal block of EXAMPLES")
  endif()
  string(REPLACE "\n" ";" lines "${CMAKE_MATCH_1}")
  set(command "")
  set(examples 0)
  foreach(line IN LISTS lines ITEMS "$ end")
    if(line MATCHES "^\\$ (.*)$")
      if(command)
        check_example(${page} "${command}" "${shown}")
        math(EXPR examples "${examples} + 1")
      endif()
      set(command "${CMAKE_MATCH_1}")
      set(shown "")
    else()
      string(APPEND shown "${line}\n")
    endif()
  endforeach()
  if(examples EQUAL 0)
    message(FATAL_ERROR "${page}.1 shows no example to run")
  endif()
endforeach()
