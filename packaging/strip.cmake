# Included by the install script of the programs. A stripped install, as cpack makes for
# the packages, also drops the sections that dh_strip drops from a Debian package: the
# compilers' version notes in .comment, and .note.

# strip_notes(BINDIR STRIP PROGRAMS...): in a stripped install, removes both sections
# with STRIP from each of PROGRAMS as installed in BINDIR, under the prefix of this
# install when relative, and under DESTDIR either way.
function(strip_notes bindir strip)
  if(NOT CMAKE_INSTALL_DO_STRIP)
    return()
  endif()
  if(NOT IS_ABSOLUTE "${bindir}")
    set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
  endif()
  foreach(program IN LISTS ARGN)
    execute_process(COMMAND "${strip}" --remove-section=.comment --remove-section=.note
                            "$ENV{DESTDIR}${bindir}/${program}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endfunction()
