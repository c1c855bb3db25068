# Installs the build in BUILD into a fresh PREFIX and checks what lands there: the five
# programs in bin/, each answering "3 2"; the manual pages in share/man/man1, gzipped,
# with chainmix and chainone linked to chainfull's page, every one clean under
# MANDOC -T lint, and every example in them reproduced by the installed programs; and
# the license as the package's copyright file. Nothing else may be installed.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(programs chainfull chainmix chainone divsplit triprod)
set(expected share/doc/chaintools/copyright)
foreach(program ${programs})
  list(APPEND expected bin/${program} share/man/man1/${program}.1.gz)
endforeach()
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed '${installed}', not '${expected}'")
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

set(man1 "${PREFIX}/share/man/man1")
foreach(link chainmix chainone)
  file(READ_SYMLINK "${man1}/${link}.1.gz" target)
  if(NOT target STREQUAL "chainfull.1.gz")
    message(FATAL_ERROR "${link}.1.gz is not a link to chainfull.1.gz")
  endif()
endforeach()

# Runs the example "$ echo INPUT | PROGRAM" of a page and checks that the installed
# PROGRAM prints `shown`: an answer on standard output with status 0, or an error line
# on standard error with status 1 and nothing on standard output. The page cannot show
# a line's trailing spaces (the lint refuses them), so they are dropped before comparing.
function(check_example page command shown)
  if(NOT command MATCHES "^echo (.*) \\| ([a-z]+)$")
    message(FATAL_ERROR "${page}: cannot run the example '$ ${command}'")
  endif()
  set(program "${CMAKE_MATCH_2}")
  file(WRITE "${PREFIX}/input" "${CMAKE_MATCH_1}\n")
  execute_process(COMMAND "${PREFIX}/bin/${program}" INPUT_FILE "${PREFIX}/input"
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
