# Makes the packages of the build in BUILD with CPACK into a fresh OUT and checks them:
# the .deb's control fields (name, VERSION, a maintainer, a description, section math,
# priority optional, the ARCHITECTURE the build targets, an installed size, and the
# dependencies dpkg-shlibdeps computes, which must name the C and C++ runtimes), that
# LINTIAN finds nothing to say of it, its changelog's latest entry (read with GZIP) being
# for VERSION,
# that its tree under /usr and the .tar.gz's tree are exactly what an install lays out,
# and that the packaged programs answer. The packages are then made again a little
# later, and must be the same byte for byte; and made once more without dpkg-shlibdeps
# on the PATH, which must fail, naming dpkg-dev.
include(${CMAKE_CURRENT_LIST_DIR}/tree.cmake)

# Makes the packages into dir, with cpack run in the environment given after it.
function(make_packages dir)
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN}
                          "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -B "${dir}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(status ${status} PARENT_SCOPE)
  set(log "${log}" PARENT_SCOPE)
endfunction()

make_packages("${OUT}")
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

# Each field, and what its value must match.
set(fields Package Version Maintainer Description Section Priority Architecture
           Installed-Size Depends Depends)
set(patterns "^chaintools$" "^${VERSION}$" "^[^<]+ <[^@ ]+@[^> ]+>$" "^[a-z].+\n .+"
             "^math$" "^optional$" "^${ARCHITECTURE}$" "^[1-9][0-9]*$"
             "(^|, )libc6 \\(>= [0-9.]+\\)" "(^|, )libstdc\\+\\+6 \\(>= [0-9.]+\\)")
foreach(field pattern IN ZIP_LISTS fields patterns)
  execute_process(COMMAND "${DPKG_DEB}" --field "${deb}" ${field} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "the .deb's ${field} is '${value}', which does not match '${pattern}'")
  endif()
endforeach()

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
check_tree("${OUT}/deb" "usr/")
check_programs("${OUT}/deb/usr/bin" "${OUT}")
execute_process(COMMAND "${GZIP}" -dc "${OUT}/deb/usr/share/doc/chaintools/changelog.gz"
                OUTPUT_VARIABLE changelog COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "^[^\n]*" top "${changelog}")
if(NOT top MATCHES "^chaintools \\(${VERSION}\\) ")
  message(FATAL_ERROR "the changelog's latest entry is '${top}', not one for ${VERSION}")
endif()

file(ARCHIVE_EXTRACT INPUT "${tgz}" DESTINATION "${OUT}/tgz")
check_tree("${OUT}/tgz" "chaintools-${VERSION}-Linux/")
check_programs("${OUT}/tgz/chaintools-${VERSION}-Linux/bin" "${OUT}")

# Every file's time in the packages is fixed, whatever the clock says when cpack stages
# them, so the same build makes the same bytes a second later.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
make_packages("${OUT}/again")
foreach(package "${deb}" "${tgz}")
  get_filename_component(name "${package}" NAME)
  file(SHA256 "${package}" first)
  file(SHA256 "${OUT}/again/${name}" second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "${name} differs when made again a second later")
  endif()
endforeach()

make_packages("${OUT}/no-shlibdeps" PATH=${OUT}/no-shlibdeps)
if(status EQUAL 0 OR NOT log MATCHES "dpkg-shlibdeps \\(Debian: dpkg-dev\\)")
  message(FATAL_ERROR "without dpkg-shlibdeps cpack gave status ${status}, and did not "
                      "name dpkg-dev:\n${log}")
endif()
