# Read by cpack before it makes each package. Every file's time in the packages is the
# one in SOURCE_DATE_EPOCH, by default the date of the changelog's latest entry, as
# dpkg-buildpackage takes it; reproducible.cmake, run after each package is made, does
# the rest to make packages from the same sources the same, byte for byte, and refuses
# a .deb without its Depends.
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
