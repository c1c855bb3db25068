# Fails unless cmake/flags.cmake reads each set of options below as the compilers and
# the linker do: the _FORTIFY_SOURCE that the options leave defined, in the forms
# distributions pass (Fedora's and Arch's through -Wp,), and the last choice of relro
# and of now among the linker's options.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/flags.cmake)
set(faults "")

# Options; whether they leave the checked functions on.
set(fortify_cases
  "-O2 -D_FORTIFY_SOURCE=2|ON"
  "-O2 -Wp,-D_FORTIFY_SOURCE=3|ON"
  "-Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -O2|ON"
  "-U_FORTIFY_SOURCE -D _FORTIFY_SOURCE=3|ON"
  "-D_FORTIFY_SOURCE|ON"
  "-O2|OFF"
  "-D_FORTIFY_SOURCE=0|OFF"
  "-D_FORTIFY_SOURCE=|OFF"
  "-D_FORTIFY_SOURCE=2 -U_FORTIFY_SOURCE|OFF"
  "-Wp,-D_FORTIFY_SOURCE=3,-U_FORTIFY_SOURCE|OFF"
  "-DMY_FORTIFY_SOURCE=2|OFF")
foreach(case IN LISTS fortify_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 flags)
  list(GET fields 1 wanted)
  fortify_choice("${flags}" choice)
  fortifies("${choice}" got)
  if(NOT got STREQUAL wanted)
    string(APPEND faults "'${flags}': fortified ${got} (from '${choice}'), not ${wanted}\n")
  endif()
endforeach()

# Linker options; the feature; ON if turned on last, OFF if off, "none" if not chosen.
set(link_cases
  "-Wl,-z,relro|relro|ON" "-Wl,-zrelro|relro|ON" "-Wl,-z,relro,-z,now|now|ON"
  "-Wl,-z,relro -Wl,-z,norelro|relro|OFF" "-Wl,-z,now -Wl,-z,lazy|now|OFF"
  "-Wl,-z,lazy -Wl,-z,now|now|ON" "-Wl,-O1 -Wl,--as-needed|relro|none"
  "-Wl,-z,relro|now|none" "-Wl,-z,pack-relative-relocs|relro|none")
foreach(case IN LISTS link_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 flags)
  list(GET fields 1 feature)
  list(GET fields 2 wanted)
  link_choice("${flags}" ${feature} got)
  if(got STREQUAL "")
    set(got none)
  endif()
  if(NOT got STREQUAL wanted)
    string(APPEND faults "'${flags}': ${feature} read as ${got}, not ${wanted}\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "options read otherwise than the tools read them:\n${faults}")
endif()
