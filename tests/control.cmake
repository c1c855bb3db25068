# check_control(DEB VERSION ARCHITECTURE): fails unless the control fields of the .deb at
# DEB, read with DPKG_DEB, are those of this project's package: its name, VERSION, a
# maintainer, a description, section math, priority optional, ARCHITECTURE, Multi-Arch
# foreign (it holds programs alone), a homepage, an installed size, and dependencies
# that name the C and C++ runtimes.
function(check_control deb version architecture)
  set(fields Package Version Maintainer Description Section Priority Architecture
             Multi-Arch Homepage Installed-Size Depends Depends)
  set(patterns "^chaintools$" "^${version}$" "^[^<]+ <[^@ ]+@[^> ]+>$" "^[a-z].+\n .+"
               "^math$" "^optional$" "^${architecture}$" "^foreign$" "^https://[^ ]+$"
               "^[1-9][0-9]*$"
               "(^|, )libc6 \\(>= [0-9.]+\\)" "(^|, )libstdc\\+\\+6 \\(>= [0-9.]+\\)")
  foreach(field pattern IN ZIP_LISTS fields patterns)
    execute_process(COMMAND "${DPKG_DEB}" --field "${deb}" ${field} OUTPUT_VARIABLE value
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT value MATCHES "${pattern}")
      message(FATAL_ERROR "the .deb's ${field} is '${value}', which does not match '${pattern}'")
    endif()
  endforeach()
endfunction()
