# The examples of a manual page, run with the programs in a directory: check_examples()
# for the install test and for the fault it must catch. `emulator` (target.cmake) is put
# in front of every program.

# Runs the example "$ echo INPUT | PROGRAM" of a page with bin/PROGRAM, the input in a
# file in scratch, and fails unless it prints `shown`: an answer on standard output with
# status 0, or an error line on standard error with status 1 and nothing on standard
# output. The page cannot show a line's trailing spaces (the lint refuses them), so they
# are dropped before comparing.
function(check_example page command shown bin scratch)
  if(NOT command MATCHES "^echo (.*) \\| ([a-z]+)$")
    message(FATAL_ERROR "${page}: cannot run the example '$ ${command}'")
  endif()
  set(program "${CMAKE_MATCH_2}")
  file(WRITE "${scratch}/input" "${CMAKE_MATCH_1}\n")
  execute_process(COMMAND ${emulator} "${bin}/${program}" INPUT_FILE "${scratch}/input"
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

# Runs every example of the literal block of EXAMPLES in the page whose text is given,
# each command a line "$ COMMAND" followed by what it prints, through check_example().
# Fails if there is no such block or no example in it.
function(check_examples page text bin scratch)
  if(NOT text MATCHES "\n\\.Sh EXAMPLES\n\\.Bd -literal[^\n]*\n(.*)\n\\.Ed\n")
    message(FATAL_ERROR "${page} has no literal block of EXAMPLES")
  endif()
  string(REPLACE "\n" ";" lines "${CMAKE_MATCH_1}")
  set(command "")
  set(examples 0)
  foreach(line IN LISTS lines ITEMS "$ end")
    if(line MATCHES "^\\$ (.*)$")
      if(command)
        check_example(${page} "${command}" "${shown}" "${bin}" "${scratch}")
        math(EXPR examples "${examples} + 1")
      endif()
      set(command "${CMAKE_MATCH_1}")
      set(shown "")
    else()
      string(APPEND shown "${line}\n")
    endif()
  endforeach()
  if(examples EQUAL 0)
    message(FATAL_ERROR "${page} shows no example to run")
  endif()
endfunction()
