# Makes the packages of the build in BUILD with CPACK into a fresh OUT and checks them:
# the .deb's control fields (name, VERSION, a maintainer, a description, section math,
# priority optional, the ARCHITECTURE the build targets, the HOMEPAGE configured or none,
# an installed size, and the dependencies dpkg-shlibdeps computes, which must name the C
# and C++ runtimes), that
# LINTIAN finds nothing to say of it, its changelog's latest entry (read with GZIP) being
# for VERSION,
# that its tree under /usr and the .tar.gz's tree are exactly what an install lays out,
# and that the packaged programs answer. The packages are then made again a little
# later under umask 077, and must be the same byte for byte; and made once more without
# a dpkg-shlibdeps that runs, which must fail, naming dpkg-dev. TAR, GZIP and FILE are
# the other tools cpack needs.
include(${CMAKE_CURRENT_LIST_DIR}/tree.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/control.cmake)

# make_packages(DIR UMASK [ENV NAME=VALUE...] [ARGS ARGUMENTS...]): makes the packages
# into DIR, with cpack run under UMASK, in the environment given and with the
# arguments given.
function(make_packages dir umask)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ENV;ARGS")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND sh -c "umask ${umask} && exec \"$@\"" sh
                          ${CMAKE_COMMAND} -E env ${arg_ENV} "${CPACK}" ${arg_ARGS}
                          --config "${BUILD}/CPackConfig.cmake" -B "${dir}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(status ${status} PARENT_SCOPE)
  set(log "${log}" PARENT_SCOPE)
endfunction()

make_packages("${OUT}" 022)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (status ${status}):\n${log}")
endif()

if(NOT ARCHITECTURE)
  execute_process(COMMAND "${DPKG}" --print-architecture OUTPUT_VARIABLE ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(deb "${OUT}/chaintools_${VERSION}_${ARCHITECTURE}.deb")
set(tgz "${OUT}/chaintools-${VERSION}-Linux.tar.gz")
if(NOT EXISTS "${deb}" OR NOT EXISTS "${tgz}")
  file(GLOB made "${OUT}/*")
  message(FATAL_ERROR "cpack made '${made}', not ${deb} and ${tgz}:\n${log}")
endif()

check_control("${deb}" "${VERSION}" "${ARCHITECTURE}" "${HOMEPAGE}")

# Lintian's tags go to standard output; on standard error it only warns a root user.
execute_process(COMMAND "${LINTIAN}" --pedantic --display-info "${deb}"
                OUTPUT_VARIABLE said ERROR_VARIABLE warned RESULT_VARIABLE status)
string(REGEX REPLACE "^running with root privileges is not recommended!\n" "" warned
       "${warned}")
string(APPEND said "${warned}")
if(NOT status EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "lintian --pedantic --display-info (status ${status}):\n${said}")
endif()

execute_process(COMMAND "${DPKG_DEB}" --extract "${deb}" "${OUT}/deb" COMMAND_ERROR_IS_FATAL ANY)
check_tree("${OUT}/deb" "/usr")
check_programs("${OUT}/deb/usr/bin" "${OUT}")
execute_process(COMMAND "${GZIP}" -dc "${OUT}/deb/usr/share/doc/chaintools/changelog.gz"
                OUTPUT_VARIABLE changelog COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "^[^\n]*" top "${changelog}")
if(NOT top MATCHES "^chaintools \\(${VERSION}\\) ")
  message(FATAL_ERROR "the changelog's latest entry is '${top}', not one for ${VERSION}")
endif()

file(ARCHIVE_EXTRACT INPUT "${tgz}" DESTINATION "${OUT}/tgz")
check_tree("${OUT}/tgz/chaintools-${VERSION}-Linux" "")
check_programs("${OUT}/tgz/chaintools-${VERSION}-Linux/bin" "${OUT}")

# Every file's time in the packages is fixed, whatever the clock says when cpack stages
# them, and their modes and order do not follow the umask, so the same build makes the
# same bytes a second later under umask 077.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
make_packages("${OUT}/again" 077)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack under umask 077 failed (status ${status}):\n${log}")
endif()
foreach(package "${deb}" "${tgz}")
  get_filename_component(name "${package}" NAME)
  file(SHA256 "${package}" first)
  file(SHA256 "${OUT}/again/${name}" second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "${name} differs when made again a second later under umask 077")
  endif()
endforeach()

# A .deb whose dependencies were not computed is refused, naming dpkg-dev, whatever the
# cause: cpack told not to compute them, or a dpkg-shlibdeps first on the PATH that
# succeeds without finding any.
set(silent "${OUT}/silent-shlibdeps")
file(WRITE "${silent}/dpkg-shlibdeps" "#!/bin/sh\nexit 0\n")
file(CHMOD "${silent}/dpkg-shlibdeps" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# Fails unless the last make_packages(), into dir, failed, naming dpkg-dev (CMake wraps
# the message), and left no .deb there.
macro(expect_refused dir cause)
  string(REGEX REPLACE "[ \n]+" " " said "${log}")
  file(GLOB debs "${dir}/*.deb")
  if(status EQUAL 0 OR NOT said MATCHES "dpkg-shlibdeps that runs \\(Debian: dpkg-dev\\)"
     OR debs)
    message(FATAL_ERROR "with ${cause} cpack gave status ${status} and '${debs}', and did "
                        "not name dpkg-dev:\n${log}")
  endif()
endmacro()
make_packages("${OUT}/no-depends" 022 ARGS -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF)
expect_refused("${OUT}/no-depends" "no dependencies computed")
make_packages("${OUT}/silent-depends" 022 ENV "PATH=${silent}:$ENV{PATH}")
expect_refused("${OUT}/silent-depends" "a dpkg-shlibdeps that finds none")
