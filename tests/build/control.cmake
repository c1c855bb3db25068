# check_control(DEB VERSION ARCHITECTURE HOMEPAGE): fails unless the control fields of
# the .deb at DEB, read with DPKG_DEB, are those of this project's package: its name,
# VERSION, a maintainer, a description, section math, priority optional, ARCHITECTURE,
# Multi-Arch foreign (it holds programs alone), HOMEPAGE (none if empty), an installed
# size that is what its files take, and dependencies that name the C and C++ runtimes.
function(check_control deb version architecture homepage)
  string(REGEX REPLACE "[][.*+?^$()|\\]" "\\\\\\0" homepage "${homepage}")
  set(fields Package Version Maintainer Description Section Priority Architecture
             Multi-Arch Homepage Installed-Size Depends Depends)
  set(patterns "^chaintools$" "^${version}$" "^[^<]+ <[^@ ]+@[^> ]+>$" "^[a-z].+\n .+"
               "^math$" "^optional$" "^${architecture}$" "^foreign$" "^${homepage}$"
               "^[1-9][0-9]*$"
               "(^|, )libc6 \\(>= [0-9.]+\\)" "(^|, )libstdc\\+\\+6 \\(>= [0-9.]+\\)")
  foreach(field pattern IN ZIP_LISTS fields patterns)
    execute_process(COMMAND "${DPKG_DEB}" --field "${deb}" ${field} OUTPUT_VARIABLE value
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT value MATCHES "${pattern}")
      message(FATAL_ERROR "the .deb's ${field} is '${value}', which does not match '${pattern}'")
    endif()
    set(${field} "${value}")
  endforeach()
  # The installed size as dpkg-gencontrol reckons it from the files the .deb holds: each
  # file's size rounded up to whole KiB, and 1 for each directory (but the root) or link.
  execute_process(COMMAND "${DPKG_DEB}" --contents "${deb}" OUTPUT_VARIABLE listing
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" entries "${listing}")
  set(kib 0)
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([-dl])[^ ]* +[^ ]+ +([0-9]+) [^ ]+ [^ ]+ (.*)$")
      continue()
    elseif(CMAKE_MATCH_1 STREQUAL "-")
      math(EXPR kib "${kib} + (${CMAKE_MATCH_2} + 1023) / 1024")
    elseif(NOT CMAKE_MATCH_3 STREQUAL "./")
      math(EXPR kib "${kib} + 1")
    endif()
  endforeach()
  if(NOT Installed-Size EQUAL kib)
    message(FATAL_ERROR "the .deb's Installed-Size is ${Installed-Size}, not the ${kib} KiB "
                        "that its files take, each rounded up to whole KiB")
  endif()
endfunction()
