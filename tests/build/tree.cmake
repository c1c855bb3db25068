# Checks shared by the install and package tests, for a tree that an install of the
# project has laid out. TARGET names the build's target.cmake, which holds the emulator
# to run the programs under, if any, the suffix of the manual pages and the changelog
# (.gz if the build compresses them), the install directories the build was configured
# with (GNUInstallDirs', relative or absolute) and which of the copyright file and the
# changelog it installs.

include(${TARGET})

set(programs chainfull chainmix chainone divsplit triprod)

# installed_dir(PREFIX DIR OUT): OUT is where an install with prefix PREFIX puts the
# install directory DIR, relative to the root it installs into (DESTDIR, or a package's
# tree): DIR itself if absolute, else under PREFIX; with no leading slash.
function(installed_dir prefix dir out)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${prefix}/${dir}")
  endif()
  string(REGEX REPLACE "^/+" "" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# Sets bin, man1 and doc in the caller to the directories, under root, where an install
# with prefix PREFIX puts the programs, their manual pages and the copyright file and
# changelog.
macro(installed_dirs root prefix)
  installed_dir("${prefix}" "${install_bindir}" bin)
  installed_dir("${prefix}" "${install_mandir}/man1" man1)
  installed_dir("${prefix}" "${install_docdir}" doc)
  set(bin "${root}/${bin}")
  set(man1 "${root}/${man1}")
  set(doc "${root}/${doc}")
endmacro()

# Fails unless the files (links included, directories not) under root are exactly those
# an install with prefix PREFIX puts there: the five programs in the binary directory,
# their manual pages in man1 of the manual directory, chainmix's and chainone's being
# links to chainfull's, and in the documentation directory the license as copyright
# and the changelog, where the build installs them; and, when they are gzipped, unless
# every gzipped file's header is free of a name and a time, which would make two
# packages of the same sources differ.
function(check_tree root prefix)
  set(z "${compressed_suffix}")
  installed_dirs("${root}" "${prefix}")
  set(expected "")
  if(install_copyright)
    list(APPEND expected "${doc}/copyright")
  endif()
  if(install_changelog)
    list(APPEND expected "${doc}/changelog${z}")
  endif()
  foreach(program ${programs})
    list(APPEND expected "${bin}/${program}" "${man1}/${program}.1${z}")
  endforeach()
  list(SORT expected)
  file(GLOB_RECURSE found LIST_DIRECTORIES false "${root}/*")
  list(SORT found)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${root} holds '${found}', not '${expected}'")
  endif()
  foreach(link chainmix chainone)
    set(page "${man1}/${link}.1${z}")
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
      check_gzip("${man1}/${file}.1.gz")
    endforeach()
    if(install_changelog)
      check_gzip("${doc}/changelog.gz")
    endif()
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
