# Hardening as Debian's default build flags give a package (dpkg-buildflags with
# hardening=+bindnow; the compiler already makes position-independent executables):
# the stack protector, the checked forms of the C library's functions where the build
# is optimised (they need it), relocations read-only once bound, and all of them bound
# at start-up. Upstream adds each only where the flags given (a distribution's CXXFLAGS
# and LDFLAGS, say) and the compiler's own defaults choose nothing for it, so the
# distribution's choice wins and _FORTIFY_SOURCE is never lowered; CHAIN_HARDENING=OFF
# adds none. A sanitizer build, which instruments the same calls its own way, gets no
# stack protector or checked functions from upstream. What upstream adds goes on the
# interface target chainoptions, which every target links.
#
# CHAIN_HARDENED then lists what the programs must show, chosen by upstream or by the
# flags given: relro, now, stack-protector, fortify. The hardening test checks them.
set(CHAIN_HARDENED "")
set(build_flags "")
if(CMAKE_BUILD_TYPE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(build_flags "${CMAKE_CXX_FLAGS_${build_type}}")
endif()
set(given_flags "${CMAKE_CXX_FLAGS} ${build_flags}")
set(given_link_flags "${CMAKE_EXE_LINKER_FLAGS}")
if(CMAKE_BUILD_TYPE)
  string(APPEND given_link_flags " ${CMAKE_EXE_LINKER_FLAGS_${build_type}}")
endif()
set(upstream_hardens OFF)
if(CHAIN_HARDENING AND NOT CHAIN_SANITIZE)
  set(upstream_hardens ON)
endif()

# The last of the given options that matches pattern, where later ones override
# earlier ones; empty if none does.
function(last_choice flags pattern out)
  string(REGEX MATCHALL "${pattern}" found "${flags}")
  list(POP_BACK found last)
  set(${out} "${last}" PARENT_SCOPE)
endfunction()

# The linker's options: the pattern of each choice, the choice that hardens, and the
# option upstream adds when none is given.
set(features relro now)
set(patterns "-z[, ]?(no)?relro" "-z[, ]?(now|lazy)")
set(hardening_choices "[, z]relro$" "now$")
set(options -Wl,-z,relro -Wl,-z,now)
foreach(feature pattern hardens option IN ZIP_LISTS features patterns hardening_choices options)
  last_choice("${given_link_flags}" "${pattern}" choice)
  if(choice MATCHES "${hardens}")
    list(APPEND CHAIN_HARDENED ${feature})
  elseif(NOT choice AND CHAIN_HARDENING)
    target_link_options(chainoptions INTERFACE ${option})
    list(APPEND CHAIN_HARDENED ${feature})
  endif()
endforeach()

# Plain -fstack-protector guards only functions with character arrays, which the
# programs may not have: only the strong and the total forms must show in them.
last_choice("${given_flags}" "-f(no-)?stack-protector(-[a-z]+)?" protector)
if(protector MATCHES "^-fstack-protector-(strong|all)$")
  list(APPEND CHAIN_HARDENED stack-protector)
elseif(NOT protector AND upstream_hardens)
  target_compile_options(chainoptions INTERFACE -fstack-protector-strong)
  list(APPEND CHAIN_HARDENED stack-protector)
endif()

# Whether the build is optimised and whether _FORTIFY_SOURCE is already set, by the
# flags or by the compiler, are asked of the compiler with the build type's flags; the
# results are cached under a name that holds the flags, so other flags ask again.
last_choice("${given_flags}" "-[DU] ?_FORTIFY_SOURCE(=[0-9]+)?" fortify)
if(fortify MATCHES "=[1-9]")
  list(APPEND CHAIN_HARDENED fortify)
elseif(NOT fortify AND upstream_hardens)
  include(CheckCXXSourceCompiles)
  string(MD5 flags_key "${CMAKE_CXX_COMPILER} ${given_flags}")
  set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_BUILD_TYPE}")
  check_cxx_source_compiles([[
#if !defined(__OPTIMIZE__) || defined(_FORTIFY_SOURCE)
#error the checked functions need optimisation, or are chosen already
#endif
int main() {}
]] CHAIN_FORTIFY_${flags_key})
  if(CHAIN_FORTIFY_${flags_key})
    target_compile_definitions(chainoptions INTERFACE _FORTIFY_SOURCE=2)
    list(APPEND CHAIN_HARDENED fortify)
  endif()
endif()
