# Run by cpack after it has made each package (CPACK_POST_BUILD_SCRIPTS), on the files
# in CPACK_PACKAGE_FILES before they are copied out. cpack lays out the tree with the
# umask of whoever runs it, gives the .deb an Installed-Size that counts the directories'
# own sizes, which differ from one file system to another, and writes the .tar.gz's
# entries in the order the file system lists them. Each package is made again here from
# its own contents, so that the same sources make the same bytes from any umask and file
# system: directories and programs 0755, other files 0644, owner root, entries sorted by
# name, every time SOURCE_DATE_EPOCH's, Installed-Size reckoned as dpkg-gencontrol
# does, from the files' sizes, and the .deb given the Multi-Arch field
# CPACK_CHAIN_MULTI_ARCH. A .deb without Depends, whatever the reason (dpkg-shlibdeps
# missing or failing), is refused.

# Gives every directory under root mode 0755, and every file 0755 if anyone may run it
# and 0644 if not; sets `kib` to the installed size in KiB that dpkg-gencontrol gives
# the files outside DEBIAN: each file's size rounded up to whole KiB, and 1 for each
# directory or link.
function(normalise root)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
  set(total 0)
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "${root}/DEBIAN" control)
    if(IS_SYMLINK "${entry}")
      set(size 1)
    elseif(IS_DIRECTORY "${entry}")
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      set(size 1)
    else()
      execute_process(COMMAND test -x "${entry}" RESULT_VARIABLE not_executable)
      if(not_executable)
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      else()
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      endif()
      file(SIZE "${entry}" bytes)
      math(EXPR size "(${bytes} + 1023) / 1024")
    endif()
    if(NOT control EQUAL 0)
      math(EXPR total "${total} + ${size}")
    endif()
  endforeach()
  set(kib ${total} PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(work "${package}.contents")
  file(REMOVE_RECURSE "${work}")
  if(package MATCHES "[.]deb$")
    execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${work}"
                    COMMAND_ERROR_IS_FATAL ANY)
    normalise("${work}")
    file(READ "${work}/DEBIAN/control" control)
    if(NOT control MATCHES "\nDepends: [^\n]")
      # cpack would still copy the package out, error or not.
      file(REMOVE_RECURSE "${package}" "${work}")
      message(FATAL_ERROR "The .deb would have no Depends: its dependencies need a "
                          "dpkg-shlibdeps that runs (Debian: dpkg-dev).")
    endif()
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
           "${control}")
    # cpack writes no Multi-Arch field: it goes before Package, in cpack's order by name.
    string(REGEX REPLACE "(^|\n)Package: "
           "\\1Multi-Arch: ${CPACK_CHAIN_MULTI_ARCH}\nPackage: " control "${control}")
    file(WRITE "${work}/DEBIAN/control" "${control}")
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${work}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "[.]tar[.]gz$")
    file(ARCHIVE_EXTRACT INPUT "${package}" DESTINATION "${work}")
    normalise("${work}")
    file(GLOB top RELATIVE "${work}" "${work}/*")
    execute_process(
      COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner
              --mtime=@$ENV{SOURCE_DATE_EPOCH} -cf - ${top}
      COMMAND gzip -9n
      WORKING_DIRECTORY "${work}" OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${work}")
endforeach()
