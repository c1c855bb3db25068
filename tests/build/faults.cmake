cmake_minimum_required(VERSION 3.25)
# Shows that one of the suite's checking scripts fails on a broken input: makes the
# fixture of FAULT in a fresh OUT, runs the checker on it in a cmake of its own, and
# fails unless that run fails with every message expected of it. CTEST, GENERATOR,
# COMPILER, TOOLCHAIN, READELF, MANDOC, DPKG_DEB, OBJDUMP, CHECK (machine_code_check),
# SOURCE (the source tree), EMULATOR, CHAINFULL and CHAINMIX are the build's, for the
# faults that need them.
set(here ${CMAKE_CURRENT_LIST_DIR})

# Builds OUT/x.deb from the tree OUT/deb and checks its control as the package test does,
# in a cmake of its own: `status` and `said` are that run's.
macro(checked_deb)
  execute_process(COMMAND "${DPKG_DEB}" --root-owner-group --build "${OUT}/deb" "${OUT}/x.deb"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE "${OUT}/calls.cmake" "cmake_minimum_required(VERSION 3.25)\n"
       "set(DPKG_DEB [[${DPKG_DEB}]])\n"
       "include([[${here}/control.cmake]])\ncheck_control([[${OUT}/x.deb]] 1.0 all https://example.org/)\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -P "${OUT}/calls.cmake"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
endmacro()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
# What the fixtures' programs run under: this machine, gzipped pages, Debian's layout.
file(WRITE "${OUT}/target.cmake" "set(emulator \"\")\nset(compressed_suffix .gz)\n"
     "set(install_bindir bin)\nset(install_mandir share/man)\n"
     "set(install_docdir share/doc/chaintools)\n"
     "set(install_copyright ON)\nset(install_changelog ON)\n")

# checker(SCRIPT [-DNAME=VALUE...]): runs SCRIPT, a path from this directory, with cmake -P.
function(checker script)
  execute_process(COMMAND "${CMAKE_COMMAND}" ${ARGN} -P "${here}/${script}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(said "${out}${err}" PARENT_SCOPE)
endfunction()

# calls(CODE): runs CODE in a script that has tree.cmake and examples.cmake included.
function(calls code)
  file(WRITE "${OUT}/calls.cmake" "cmake_minimum_required(VERSION 3.25)\n"
       "set(TARGET [[${OUT}/target.cmake]])\n"
       "include([[${here}/tree.cmake]])\ninclude([[${here}/examples.cmake]])\n${code}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -P "${OUT}/calls.cmake"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(said "${out}${err}" PARENT_SCOPE)
endfunction()

# program(DIR NAME TEXT STATUS): a stand-in program DIR/NAME that prints TEXT's lines,
# those starting with "err:" on standard error, and exits with STATUS.
function(program dir name text status)
  file(MAKE_DIRECTORY "${dir}")
  set(script "#!/bin/sh\n")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^err:(.*)")
      string(APPEND script "echo '${CMAKE_MATCH_1}' >&2\n")
    elseif(NOT line STREQUAL "")
      string(APPEND script "echo '${line}'\n")
    endif()
  endforeach()
  file(WRITE "${dir}/${name}" "${script}exit ${status}\n")
  file(CHMOD "${dir}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# tree(ROOT [LINK]): the tree an install lays out, with empty files, chainmix's page
# linking to LINK (chainfull.1.gz by default).
function(tree root)
  set(link chainfull.1.gz)
  if(ARGN)
    set(link ${ARGN})
  endif()
  file(MAKE_DIRECTORY "${root}/bin" "${root}/share/man/man1" "${root}/share/doc/chaintools")
  foreach(program chainfull chainmix chainone divsplit triprod)
    file(TOUCH "${root}/bin/${program}")
  endforeach()
  foreach(page chainfull divsplit triprod)
    file(TOUCH "${root}/share/man/man1/${page}.1.gz")
  endforeach()
  file(CREATE_LINK ${link} "${root}/share/man/man1/chainmix.1.gz" SYMBOLIC)
  file(CREATE_LINK chainfull.1.gz "${root}/share/man/man1/chainone.1.gz" SYMBOLIC)
  file(TOUCH "${root}/share/doc/chaintools/copyright" "${root}/share/doc/chaintools/changelog.gz")
endfunction()

set(answers "27" "27" "0" "-1" "60")
set(programs chainfull chainmix chainone divsplit triprod)

if(FAULT MATCHES "^properties-")
  # A hand-written CTest directory: one test as the suite's must be, and one for each
  # fault of its properties.
  set(good_env "ASAN_OPTIONS=abort_on_error=1:detect_leaks=1;UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1")
  set(tests "")
  macro(fixture_test name timeout environment labels)
    string(APPEND tests "add_test(${name} [[${CMAKE_COMMAND}]] -E true)\n"
           "set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} "
           "ENVIRONMENT [[${environment}]] LABELS [[${labels}]])\n")
  endmacro()
  fixture_test(good 10 "${good_env}" "emulated;fixture")
  set(executables "${CMAKE_COMMAND}\n")
  file(WRITE "${OUT}/faults.cmake" "")
  file(WRITE "${OUT}/testing.md" "")
  set(host "")
  if(FAULT STREQUAL "properties-limits")
    fixture_test(unlimited 0 "${good_env}" "native")
    fixture_test(unsanitized 10 "ASAN_OPTIONS=abort_on_error=1" "native")
    set(ubsan "UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1")
    fixture_test(unaborted 10 "ASAN_OPTIONS=detect_leaks=1;${ubsan}" "long")
    fixture_test(unhalted 10 "ASAN_OPTIONS=abort_on_error=1:detect_leaks=1;UBSAN_OPTIONS=abort_on_error=1" "long")
    fixture_test(leaky 10 "ASAN_OPTIONS=abort_on_error=1:detect_leaks=0;${ubsan}" "native")
    fixture_test(unlabelled 10 "${good_env}" "fixture")
    fixture_test(twice 10 "${good_env}" "emulated;long")
    set(expected "unlimited: no time limit" "unsanitized: no UBSAN_OPTIONS"
        "unaborted: ASAN_OPTIONS=detect_leaks=1 without abort_on_error=1"
        "unhalted: UBSAN_OPTIONS=abort_on_error=1 without halt_on_error=1"
        "leaky: ASAN_OPTIONS=abort_on_error=1:detect_leaks=0 without detect_leaks=1"
        "unlabelled: labels 'fixture', not one of" "twice: labels 'emulated;long', not one of")
  else()
    # A test executable, a fault's fixture and, on an x86-64 host, the machine code test,
    # none of them run by a test.
    string(APPEND executables "${OUT}/build/orphan_test\n")
    file(WRITE "${OUT}/faults.cmake" "elseif(FAULT STREQUAL \"orphan-fixture\")\n")
    set(host x86_64)
    # And a test of another class than the documents give its executable.
    fixture_test(documented 10 "${good_env}" "emulated;documented")
    file(WRITE "${OUT}/testing.md" "| `documented` | native | a fixture |\n")
    set(expected "orphan_test: a test executable that no test runs"
        "fault.orphan-fixture: a fixture of faults.cmake that no test runs"
        "machine_code: not a test of this native x86-64 build"
        "documented: no test of the class native")
  endif()
  file(WRITE "${OUT}/build/CTestTestfile.cmake" "${tests}")
  file(WRITE "${OUT}/executables.txt" "${executables}")
  checker(properties.cmake -DCTEST=${CTEST} -DBUILD=${OUT}/build
          -DEXECUTABLES=${OUT}/executables.txt -DFAULTS=${OUT}/faults.cmake
          -DHOST_PROCESSOR=${host} -DCROSSCOMPILING=OFF -DDOCS=${OUT}/testing.md)
  set(unexpected "good:")
elseif(FAULT STREQUAL "gzip-name")
  calls([[check_gzip_header(page.1.gz 1f8b080800000000)]])
  set(expected "page.1.gz holds a name")
elseif(FAULT STREQUAL "gzip-time")
  calls([[check_gzip_header(page.1.gz 1f8b080012345678)]])
  set(expected "page.1.gz holds a time")
elseif(FAULT STREQUAL "tree-files")
  tree("${OUT}/prefix")
  file(REMOVE "${OUT}/prefix/bin/chainone")
  file(TOUCH "${OUT}/prefix/bin/extra")
  calls("check_tree([[${OUT}/prefix]] \"\")")
  set(expected "holds '[^']*bin/extra[^']*', not '[^']*bin/chainone")
elseif(FAULT STREQUAL "tree-link")
  tree("${OUT}/prefix" divsplit.1.gz)
  calls("check_tree([[${OUT}/prefix]] \"\")")
  set(expected "chainmix.1.gz links to 'divsplit.1.gz', not to chainfull.1.gz")
elseif(FAULT STREQUAL "programs-answer")
  foreach(name answer IN ZIP_LISTS programs answers)
    if(name STREQUAL "chainmix")
      set(answer 28)
    endif()
    program("${OUT}/bin" ${name} "${answer}" 0)
  endforeach()
  calls("check_programs([[${OUT}/bin]] [[${OUT}]])")
  set(expected "chainmix printed '28")
elseif(FAULT MATCHES "^examples-")
  # A page whose example the stand-in triprod prints as shown, but with the wrong status
  # or with an answer beside its error line.
  if(FAULT STREQUAL "examples-status")
    set(shows "60\n")
    program("${OUT}/bin" triprod "60" 3)
    set(expected "with status 3")
  else()
    set(shows "60\ntriprod: n is too large\n")
    program("${OUT}/bin" triprod "60\nerr:triprod: n is too large" 1)
    set(expected "printed '60")
  endif()
  set(page ".Dd December 20, 2026\n.Sh EXAMPLES\n.Bd -literal -offset indent\n"
           "$ echo 3 | triprod\n${shows}.Ed\n")
  string(CONCAT page ${page})
  calls("check_examples(triprod.1 [[${page}]] [[${OUT}/bin]] [[${OUT}]])")
elseif(FAULT STREQUAL "gzip-fails")
  # The build's compression of a page, with a gzip that fails: the build must stop.
  file(WRITE "${OUT}/page.1" ".Dd December 20, 2026\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DGZIP=false -DIN=${OUT}/page.1
                          -DOUT=${OUT}/page.1.gz -P "${here}/../../cmake/gzip.cmake"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  set(expected "execute_process failed command")
elseif(FAULT STREQUAL "configure-googletest")
  # A source tree whose suite configures without GoogleTest.
  file(WRITE "${OUT}/source/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\nproject(fixture NONE)\n")
  checker(configure.cmake -DSOURCE=${OUT}/source -DOUT=${OUT}/configure
          -DGENERATOR=${GENERATOR} -DCOMPILER=${COMPILER} -DTOOLCHAIN=${TOOLCHAIN})
  set(expected "without GoogleTest the suite configured with status 0")
elseif(FAULT STREQUAL "hardening-missing")
  # The five programs built from one source with every hardening turned off.
  file(WRITE "${OUT}/source/main.cpp" [[
#include <cstdio>
#include <cstring>
int main(int argc, char** argv) {
  char line[64];
  std::strcpy(line, argv[argc - 1]);
  std::puts(line);
}
]])
  file(WRITE "${OUT}/source/CMakeLists.txt" [[
cmake_minimum_required(VERSION 3.25)
project(fixture CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_compile_options(-O2 -fno-stack-protector -U_FORTIFY_SOURCE)
add_link_options(-Wl,-z,norelro -Wl,-z,lazy)
foreach(program chainfull chainmix chainone divsplit triprod)
  add_executable(${program} main.cpp)
endforeach()
]])
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${OUT}/source" -B "${OUT}/build" -G "${GENERATOR}"
            -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${OUT}/build" COMMAND_ERROR_IS_FATAL ANY
                  OUTPUT_QUIET)
  checker(hardening.cmake -DREADELF=${READELF}
          -DHARDENED=relro,now,stack-protector,fortify -DBIN=${OUT}/build/bin
          -DCOMMANDS=${OUT}/build/compile_commands.json)
  set(expected "triprod: no GNU_RELRO segment" "triprod: not bound at start-up"
      "triprod: no stack protector" "main.cpp compiled without _FORTIFY_SOURCE"
      "main.cpp compiled without -fstack-protector-strong")
elseif(FAULT STREQUAL "package-depends")
  # A .deb whose control has every field the package test wants but Depends.
  file(WRITE "${OUT}/deb/DEBIAN/control" "Package: chaintools\nVersion: 1.0\n"
       "Architecture: all\nMulti-Arch: foreign\nHomepage: https://example.org/\n"
       "Maintainer: A <a@example.org>\nInstalled-Size: 1\n"
       "Section: math\nPriority: optional\nDescription: a fixture\n without Depends\n")
  checked_deb()
  set(expected "the .deb's Depends is ''")
elseif(FAULT STREQUAL "package-size")
  # A .deb whose control is right but for an Installed-Size of 3 KiB over one file of
  # 1025 bytes, which takes 2, and two directories.
  file(WRITE "${OUT}/deb/DEBIAN/control" "Package: chaintools\nVersion: 1.0\n"
       "Architecture: all\nMulti-Arch: foreign\nHomepage: https://example.org/\n"
       "Maintainer: A <a@example.org>\nInstalled-Size: 3\n"
       "Depends: libc6 (>= 2.36), libstdc++6 (>= 12)\n"
       "Section: math\nPriority: optional\nDescription: a fixture\n of the wrong size\n")
  string(REPEAT "x" 1025 bytes)
  file(WRITE "${OUT}/deb/usr/bin/file" "${bytes}")
  checked_deb()
  set(expected "the .deb's Installed-Size is 3, not the 4 KiB")
elseif(FAULT STREQUAL "package-homepage")
  # A .deb whose control is right but for a Homepage that differs from the one
  # configured, https://example.org/, only where that has a dot: it is no pattern.
  file(WRITE "${OUT}/deb/DEBIAN/control" "Package: chaintools\nVersion: 1.0\n"
       "Architecture: all\nMulti-Arch: foreign\nHomepage: https://example-org/\n"
       "Maintainer: A <a@example.org>\nInstalled-Size: 1\n"
       "Depends: libc6 (>= 2.36), libstdc++6 (>= 12)\n"
       "Section: math\nPriority: optional\nDescription: a fixture\n of another home page\n")
  checked_deb()
  set(expected "the .deb's Homepage is 'https://example-org/'")
elseif(FAULT STREQUAL "lint-warning")
  file(WRITE "${OUT}/man/chainfull.1" ".Dd December 20, 2026\n.Dt CHAINFULL 1\n.Os\n"
       ".Sh NAME\n.Nm chainfull \n.Nd a fixture\n")
  checker(lint.cmake -DMANDOC=${MANDOC} -DPAGES=${OUT}/man)
  set(expected "chainfull.1 does not lint clean")
elseif(FAULT MATCHES "^barriers-(.*)")
  # Not a fault but the tree that the barrier faults of one program share: a copy of the
  # sources, configured once. With Ninja, also the program built from it, a copy of what
  # that build made (pristine/), and the objects of the units whose code the check reads
  # (objects.txt, by Ninja's names).
  set(program ${CMAKE_MATCH_1})
  set(tree "${OUT}")
  file(COPY ${SOURCE}/CMakeLists.txt ${SOURCE}/LICENSE ${SOURCE}/chain ${SOURCE}/common
       ${SOURCE}/cmake ${SOURCE}/divsplit ${SOURCE}/triprod ${SOURCE}/man
       ${SOURCE}/packaging DESTINATION "${tree}/source")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${tree}/source" -B "${tree}/build" -G "${GENERATOR}"
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${COMPILER}
            -DCHAIN_TESTS=OFF -DCHAIN_BENCH=OFF
    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  set(objects "")
  if(GENERATOR MATCHES "Ninja")
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${tree}/build" --target ${program}
                            --parallel 2
                    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
    # file(COPY) keeps the files' times, and Ninja finds a copy put back up to date.
    file(COPY "${tree}/build/chain" "${tree}/build/bin" DESTINATION "${tree}/pristine")
    include(${here}/barriers.cmake)
    file(STRINGS "${tree}/build/CMakeCache.txt" ninja REGEX "^CMAKE_MAKE_PROGRAM:")
    string(REGEX REPLACE "^[^=]*=" "" ninja "${ninja}")
    execute_process(COMMAND "${ninja}" -C "${tree}/build" -t targets all
                    OUTPUT_VARIABLE targets COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" targets "${targets}")
    foreach(unit IN LISTS barrier_${program}_units)
      cmake_path(GET unit FILENAME unit)
      set(found "")
      foreach(target IN LISTS targets)
        if(target MATCHES "^([^:]*/${unit}\\.o): ")
          list(APPEND found ${CMAKE_MATCH_1})
        endif()
      endforeach()
      if(NOT found)
        message(FATAL_ERROR "the build of ${program} has no object of ${unit}")
      endif()
      list(APPEND objects ${found})
    endforeach()
  endif()
  file(WRITE "${tree}/objects.txt" "${objects}")
  return()
elseif(FAULT MATCHES "^barrier-(.*)")
  # The program built from the sources with one barrier made empty, or one call of one
  # dropped (barriers.cmake), checked as machine_code checks it. The faults of a program
  # take turns in the tree of barriers-PROGRAM (a fixture and a lock of CTest's). With
  # Ninja, each puts back, with their times, every file that a barrier fault changes and
  # all that the pristine build made, makes its change, recompiles only the objects of
  # objects.txt that it reaches, puts its file back and links them with the pristine
  # rest. With another generator, each writes every file that a barrier fault changes
  # back as it was, makes its change and rebuilds all that either reaches.
  set(name ${CMAKE_MATCH_1})
  include(${here}/barriers.cmake)
  set(program ${barrier_${name}_program})
  cmake_path(GET OUT PARENT_PATH tree)
  set(tree "${tree}/barriers-${program}")
  file(READ "${tree}/objects.txt" objects)
  # put_back(FILE): FILE of the tree's sources as it is in SOURCE, with its time.
  function(put_back file)
    cmake_path(GET file PARENT_PATH dir)
    file(COPY "${SOURCE}/${file}" DESTINATION "${tree}/source/${dir}")
  endfunction()
  foreach(other IN LISTS barriers)
    if(objects)
      put_back(${barrier_${other}_file})
    else()
      set(copy "${tree}/source/${barrier_${other}_file}")
      file(READ "${SOURCE}/${barrier_${other}_file}" pristine)
      file(READ "${copy}" text)
      if(NOT text STREQUAL pristine)
        file(WRITE "${copy}" "${pristine}")
      endif()
    endif()
  endforeach()
  if(objects)
    file(COPY "${tree}/pristine/chain" "${tree}/pristine/bin" DESTINATION "${tree}/build")
  endif()
  set(file "${tree}/source/${barrier_${name}_file}")
  file(READ "${file}" text)
  string(REPLACE "${barrier_${name}_old}" "" rest "${text}")
  string(LENGTH "${text}" before)
  string(LENGTH "${rest}" after)
  string(LENGTH "${barrier_${name}_old}" length)
  math(EXPR found "(${before} - ${after}) / ${length}")
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "the fault '${FAULT}' finds its text ${found} times, not once, in "
                        "${barrier_${name}_file}")
  endif()
  string(REPLACE "${barrier_${name}_old}" "${barrier_${name}_new}" text "${text}")
  file(WRITE "${file}" "${text}")
  if(objects)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${tree}/build" --target ${objects}
                            --parallel 2
                    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
    put_back(${barrier_${name}_file})
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${tree}/build" --target ${program}
                          --parallel 2
                  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn -C "${tree}/build/bin/${program}"
                  OUTPUT_FILE "${OUT}/${program}.txt" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CHECK}" ${program} "${OUT}/${program}.txt"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  set(expected "${barrier_${name}_expected}")
elseif(FAULT STREQUAL "registers-path")
  # The real programs, said to take the other path than the emulated processor gives.
  if("$ENV{CHAIN_EXPECTED_PATH}" STREQUAL "avx2")
    set(ENV{CHAIN_EXPECTED_PATH} base)
    set(expected "chainfull: the programs' functions used 'ymm', not ''")
  else()
    set(ENV{CHAIN_EXPECTED_PATH} avx2)
    set(expected "chainfull: the programs' functions used '', not 'ymm'")
  endif()
  checker(registers.cmake -DEMULATOR=${EMULATOR} -DCHAINFULL=${CHAINFULL}
          -DCHAINMIX=${CHAINMIX} -DOUT=${OUT}/registers)
else()
  message(FATAL_ERROR "no fixture for the fault '${FAULT}'")
endif()

# CMake wraps and indents its messages: compare with every run of blanks made one space.
string(REGEX REPLACE "[ \n]+" " " said "${said}")
if(status EQUAL 0)
  message(FATAL_ERROR "the checker passed the fault '${FAULT}':\n${said}")
endif()
foreach(message IN LISTS expected)
  if(NOT said MATCHES "${message}")
    message(FATAL_ERROR "the checker failed on '${FAULT}', but said no '${message}':\n${said}")
  endif()
endforeach()
if(unexpected AND said MATCHES "${unexpected}")
  message(FATAL_ERROR "the checker also blamed what is right ('${unexpected}'):\n${said}")
endif()
