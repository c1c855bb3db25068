# Makes the packages of the build in BUILD with CPACK into a fresh OUT and checks them:
# the .deb's control fields (name, VERSION, a maintainer, a description, and the
# dependencies dpkg-shlibdeps computes, which must name the C and C++ runtimes), that
# its tree under /usr and the .tar.gz's tree are exactly what an install lays out, and
# that the packaged programs answer.
include(${CMAKE_CURRENT_LIST_DIR}/tree.cmake)
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -B "${OUT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (status ${status}):\n${log}")
endif()

file(GLOB deb "${OUT}/chaintools_${VERSION}_*.deb")
set(tgz "${OUT}/chaintools-${VERSION}-Linux.tar.gz")
if(NOT deb MATCHES "\\.deb$" OR NOT EXISTS "${tgz}")
  message(FATAL_ERROR "cpack made neither chaintools_${VERSION}_ARCH.deb nor ${tgz}:\n${log}")
endif()

# Each field, and what its value must match.
set(fields Package Version Maintainer Description Depends Depends)
set(patterns "^chaintools$" "^${VERSION}$" "^[^<]+ <[^@ ]+@[^> ]+>$" "^[a-z].+\n .+"
             "(^|, )libc6 \\(>= [0-9.]+\\)" "(^|, )libstdc\\+\\+6 \\(>= [0-9.]+\\)")
foreach(field pattern IN ZIP_LISTS fields patterns)
  execute_process(COMMAND "${DPKG_DEB}" --field "${deb}" ${field} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "the .deb's ${field} is '${value}', which does not match '${pattern}'")
  endif()
endforeach()

execute_process(COMMAND "${DPKG_DEB}" --extract "${deb}" "${OUT}/deb" COMMAND_ERROR_IS_FATAL ANY)
check_tree("${OUT}/deb" "usr/")
check_programs("${OUT}/deb/usr/bin" "${OUT}")

file(ARCHIVE_EXTRACT INPUT "${tgz}" DESTINATION "${OUT}/tgz")
check_tree("${OUT}/tgz" "chaintools-${VERSION}-Linux/")
check_programs("${OUT}/tgz/chaintools-${VERSION}-Linux/bin" "${OUT}")
