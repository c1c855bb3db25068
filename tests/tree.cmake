# Checks shared by the install and package tests, for a tree that an install of the
# project has laid out under a prefix. TARGET names the build's target.cmake, which
# holds the emulator to run the programs under, if any, and the suffix of the manual
# pages and the changelog (.gz if the build compresses them).

include(${TARGET})

set(programs chainfull chainmix chainone divsplit triprod)

# Fails unless the files (links included, directories not) under root are exactly those
# an install puts under its prefix, each named with lead in front: the five programs in
# bin/, their manual pages in share/man/man1, chainmix's and chainone's being links to
# chainfull's, the license as share/doc/chaintools/copyright and the changelog beside
# it; and, when they are gzipped, unless every gzipped file's header is free of a name
# and a time, which would make two packages of the same sources differ.
function(check_tree root lead)
  set(z "${compressed_suffix}")
  set(expected ${lead}share/doc/chaintools/copyright ${lead}share/doc/chaintools/changelog${z})
  foreach(program ${programs})
    list(APPEND expected ${lead}bin/${program} ${lead}share/man/man1/${program}.1${z})
  endforeach()
  list(SORT expected)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
  list(SORT found)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${root} holds '${found}', not '${expected}'")
  endif()
  foreach(link chainmix chainone)
    set(page "${root}/${lead}share/man/man1/${link}.1${z}")
    if(NOT IS_SYMLINK "${page}")
      message(FATAL_ERROR "${page} is not a link")
    endif()
    file(READ_SYMLINK "${page}" target)
    if(NOT target STREQUAL "chainfull.1${z}")
      message(FATAL_ERROR "${page} links to '${target}', not to chainfull.1${z}")
    endif()
  endforeach()
  if(z)
    foreach(file chainfull divsplit triprod)
      check_gzip("${root}/${lead}share/man/man1/${file}.1.gz")
    endforeach()
    check_gzip("${root}/${lead}share/doc/chaintools/changelog.gz")
  endif()
endfunction()

# Fails unless the gzip file at path has a header (RFC 1952) with no time (bytes 4 to 7
# zero) and no file name or comment (flag bits 3 and 4 clear), as gzip -n writes it.
function(check_gzip path)
  file(READ "${path}" header LIMIT 8 HEX)
  check_gzip_header("${path}" "${header}")
endfunction()

# The same for the first 8 bytes of the file at path, given in hexadecimal.
function(check_gzip_header path header)
  if(NOT header MATCHES "^1f8b08(..)(........)$")
    message(FATAL_ERROR "${path} is not a gzip file: it starts with ${header}")
  endif()
  math(EXPR named "0x${CMAKE_MATCH_1} & 0x18")
  if(NOT named EQUAL 0)
    message(FATAL_ERROR "${path} holds a name or a comment: its header is ${header}")
  endif()
  if(NOT CMAKE_MATCH_2 STREQUAL "00000000")
    message(FATAL_ERROR "${path} holds a time: its header is ${header}")
  endif()
endfunction()

# Fails unless every program in bin answers "3 2" as it should; scratch is a directory
# for the input file.
function(check_programs bin scratch)
  file(WRITE "${scratch}/input" "3 2\n")
  set(answers "27\n" "27\n" "0\n" "-1\n" "60\n")
  foreach(program answer IN ZIP_LISTS programs answers)
    execute_process(COMMAND ${emulator} "${bin}/${program}" INPUT_FILE "${scratch}/input"
                    OUTPUT_VARIABLE out RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT out STREQUAL answer)
      message(FATAL_ERROR "${bin}/${program} printed '${out}' (status ${status}), not '${answer}'")
    endif()
  endforeach()
endfunction()
