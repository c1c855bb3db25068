cmake_minimum_required(VERSION 3.25)
# cmake -DEMULATOR=QEMU -DCHAINFULL=PROGRAM -DCHAINMIX=PROGRAM -DOUT=DIR -P
# registers.cmake: runs chainfull on "16 2" and chainmix on "14 3" under qemu-x86_64, as
# the processor that QEMU_CPU names, with qemu's log of every block it translates in
# DIR, and fails unless each answers rightly and the blocks of the programs' own
# functions (named chain::...) use the registers of the sweeps that CHAIN_EXPECTED_PATH
# names: no ymm or zmm register for base, ymm and no zmm for avx2. Reports skipped
# where CHAIN_EXPECTED_PATH is not set, since then nothing says which processor runs.
if(NOT DEFINED ENV{CHAIN_EXPECTED_PATH})
  message("skipped: no CHAIN_EXPECTED_PATH names the path of the emulated processor "
          "(the test presets nehalem, sandybridge and haswell set it)")
  return()
endif()
set(path "$ENV{CHAIN_EXPECTED_PATH}")
if(path STREQUAL "base")
  set(wanted "")
elseif(path STREQUAL "avx2")
  set(wanted ymm)
else()
  message(FATAL_ERROR "CHAIN_EXPECTED_PATH is '${path}': qemu runs the base and AVX2 "
                      "paths alone, not AVX-512")
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
set(faults "")
foreach(run "chainfull;16 2;43046721" "chainmix;14 3;268435456")
  list(GET run 0 name)
  list(GET run 1 input)
  list(GET run 2 answer)
  set(log "${OUT}/${name}.log")
  file(WRITE "${OUT}/${name}.in" "${input}\n")
  string(TOUPPER ${name} program)
  execute_process(COMMAND "${EMULATOR}" -d in_asm -D "${log}" "${${program}}"
                  INPUT_FILE "${OUT}/${name}.in" OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${answer}\n" OR NOT err STREQUAL "")
    string(APPEND faults "${name} <<< '${input}': status ${status}, output '${out}', "
           "error '${err}', not '${answer}'\n")
  endif()
  if(NOT EXISTS "${log}")
    string(APPEND faults "${name}: qemu wrote no log in ${log}\n")
    continue()
  endif()
  # The registers of each block of the programs' functions: a block starts at a line
  # "IN: symbol", and the programs' symbols are those of namespace chain.
  file(STRINGS "${log}" lines REGEX "^IN:|[xyz]mm[0-9]")
  set(ours OFF)
  set(used "")
  set(blocks 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^IN:")
      set(ours OFF)
      if(line MATCHES "^IN: _ZN5chain")
        set(ours ON)
        math(EXPR blocks "${blocks} + 1")
      endif()
    elseif(ours AND line MATCHES "([yz]mm)[0-9]")
      list(APPEND used ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES used)
  if(blocks EQUAL 0)
    string(APPEND faults "${name}: no block of the programs' functions in ${log}\n")
  elseif(NOT "${used}" STREQUAL "${wanted}")
    string(APPEND faults "${name}: the programs' functions used '${used}', not "
           "'${wanted}', for the ${path} path\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "as QEMU_CPU='$ENV{QEMU_CPU}':\n${faults}")
endif()
