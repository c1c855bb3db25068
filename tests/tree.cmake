# Checks shared by the install and package tests, for a tree that an install of the
# project has laid out under a prefix.

set(programs chainfull chainmix chainone divsplit triprod)

# Fails unless the files (links included, directories not) under root are exactly those
# an install puts under its prefix, each named with lead in front: the five programs in
# bin/, their gzipped manual pages in share/man/man1, chainmix's and chainone's being
# links to chainfull's, and the license as share/doc/chaintools/copyright.
function(check_tree root lead)
  set(expected ${lead}share/doc/chaintools/copyright)
  foreach(program ${programs})
    list(APPEND expected ${lead}bin/${program} ${lead}share/man/man1/${program}.1.gz)
  endforeach()
  list(SORT expected)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
  list(SORT found)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${root} holds '${found}', not '${expected}'")
  endif()
  foreach(link chainmix chainone)
    set(page "${root}/${lead}share/man/man1/${link}.1.gz")
    if(NOT IS_SYMLINK "${page}")
      message(FATAL_ERROR "${page} is not a link")
    endif()
    file(READ_SYMLINK "${page}" target)
    if(NOT target STREQUAL "chainfull.1.gz")
      message(FATAL_ERROR "${page} links to '${target}', not to chainfull.1.gz")
    endif()
  endforeach()
endfunction()

# Fails unless every program in bin answers "3 2" as it should; scratch is a directory
# for the input file.
function(check_programs bin scratch)
  file(WRITE "${scratch}/input" "3 2\n")
  set(answers "27\n" "27\n" "0\n" "-1\n" "60\n")
  foreach(program answer IN ZIP_LISTS programs answers)
    execute_process(COMMAND "${bin}/${program}" INPUT_FILE "${scratch}/input"
                    OUTPUT_VARIABLE out RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT out STREQUAL answer)
      message(FATAL_ERROR "${bin}/${program} printed '${out}' (status ${status}), not '${answer}'")
    endif()
  endforeach()
endfunction()
