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
# CHAIN_NOT_HARDENED says, for the configure's summary, what upstream would have added
# but could not, and why.
set(CHAIN_HARDENED "")
set(CHAIN_NOT_HARDENED "")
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

include(${CMAKE_CURRENT_LIST_DIR}/flags.cmake)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# The linker's options, and the one upstream adds for each when none is given and the
# linker takes it (not every linker takes -z).
set(features relro now)
set(options -Wl,-z,relro -Wl,-z,now)
foreach(feature option IN ZIP_LISTS features options)
  link_choice("${given_link_flags}" ${feature} choice)
  if(choice)
    list(APPEND CHAIN_HARDENED ${feature})
  elseif(choice STREQUAL "" AND CHAIN_HARDENING)
    check_linker_flag(CXX ${option} CHAIN_LINKER_TAKES_${feature})
    if(CHAIN_LINKER_TAKES_${feature})
      target_link_options(chainoptions INTERFACE ${option})
      list(APPEND CHAIN_HARDENED ${feature})
    else()
      list(APPEND CHAIN_NOT_HARDENED "${feature} (the linker refuses ${option})")
    endif()
  endif()
endforeach()

# Plain -fstack-protector guards only functions with character arrays, which the
# programs may not have: only the strong and the total forms must show in them.
last_choice("${given_flags}" "-f(no-)?stack-protector(-[a-z]+)?" protector)
if(protector MATCHES "^-fstack-protector-(strong|all)$")
  list(APPEND CHAIN_HARDENED stack-protector)
elseif(NOT protector AND upstream_hardens)
  check_cxx_compiler_flag(-fstack-protector-strong CHAIN_COMPILER_TAKES_STACK_PROTECTOR)
  if(CHAIN_COMPILER_TAKES_STACK_PROTECTOR)
    target_compile_options(chainoptions INTERFACE -fstack-protector-strong)
    list(APPEND CHAIN_HARDENED stack-protector)
  else()
    list(APPEND CHAIN_NOT_HARDENED
         "stack-protector (the compiler refuses -fstack-protector-strong)")
  endif()
endif()

# Whether the build is optimised and whether _FORTIFY_SOURCE is already set, by the
# flags or by the compiler, are asked of the compiler with the build type's flags; the
# results are cached under a name that holds the flags, so other flags ask again.
fortify_choice("${given_flags}" fortify)
fortifies("${fortify}" fortified)
if(fortified)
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
  elseif(CHAIN_OPTIMISED)
    list(APPEND CHAIN_NOT_HARDENED "fortify (left to the compiler, which defines it itself)")
  else()
    list(APPEND CHAIN_NOT_HARDENED "fortify (it needs an optimised build)")
  endif()
endif()
