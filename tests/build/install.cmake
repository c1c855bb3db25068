# Installs the build in BUILD into a fresh ROOT, given as DESTDIR, which keeps even the
# absolute install directories inside it, with the prefix and install directories the
# build was configured with, and checks what lands there: exactly the tree of
# check_tree(), directories 0755 though the install runs under umask 077, programs that
# answer "3 2", and manual pages whose every example the installed programs reproduce
# (read with GZIP where they are compressed).
# PREFIX is the configured CMAKE_INSTALL_PREFIX; SCRATCH a fresh directory for input
# files; TARGET the build's target.cmake.
file(REMOVE_RECURSE "${ROOT}" "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND sh -c "umask 077 && exec \"$@\"" sh
                        "${CMAKE_COMMAND}" -E env "DESTDIR=${ROOT}"
                        "${CMAKE_COMMAND}" --install "${BUILD}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}\n${out}${err}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tree.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/examples.cmake)
check_tree("${ROOT}" "${PREFIX}")
installed_dirs("${ROOT}" "${PREFIX}")
file(GLOB_RECURSE directories LIST_DIRECTORIES true "${ROOT}/*")
list(APPEND directories "${ROOT}")
foreach(directory IN LISTS directories)
  if(IS_DIRECTORY "${directory}" AND NOT IS_SYMLINK "${directory}")
    execute_process(COMMAND stat -c %a "${directory}" OUTPUT_VARIABLE mode
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT mode STREQUAL "755")
      message(FATAL_ERROR "${directory} has mode ${mode}, not 755, from umask 077")
    endif()
  endif()
endforeach()
check_programs("${bin}" "${SCRATCH}")

foreach(page chainfull divsplit triprod)
  set(path "${man1}/${page}.1${compressed_suffix}")
  if(compressed_suffix)
    execute_process(COMMAND "${GZIP}" -dc "${path}" OUTPUT_VARIABLE text
                    COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(READ "${path}" text)
  endif()
  check_examples(${page}.1 "${text}" "${bin}" "${SCRATCH}")
endforeach()
