# Read by cpack before it makes each package. The .deb's dependencies come from
# dpkg-shlibdeps, without which cpack would make a package that depends on nothing, so
# its absence from the PATH, where cpack's own search would give up quietly, stops the
# .deb here. Every file's time in the packages is the one in
# SOURCE_DATE_EPOCH, by default the date of the changelog's latest entry, as
# dpkg-buildpackage takes it: packages made from the same sources are then the same,
# byte for byte.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(shlibdeps dpkg-shlibdeps NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH
               NO_CMAKE_SYSTEM_PATH)
  if(NOT shlibdeps)
    message(FATAL_ERROR "The .deb's dependencies need dpkg-shlibdeps (Debian: dpkg-dev).")
  endif()
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(parsechangelog dpkg-parsechangelog)
  if(NOT parsechangelog)
    message(FATAL_ERROR "The packages' time needs dpkg-parsechangelog (Debian: dpkg-dev).")
  endif()
  execute_process(COMMAND ${parsechangelog} -l "${CPACK_CHAIN_CHANGELOG}" -S Timestamp
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
