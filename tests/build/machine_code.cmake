# Checks the machine code of the walks: disassembles the programs CHAINFULL and
# CHAINMIX with OBJDUMP into OUT and runs CHECK (machine_code_check, from
# machine_code.cpp) on each, which fails unless every kernel of the walk holds the work
# that its shape needs on one path through one turn of its loop. Then shows that CHECK
# refuses copies of that text broken as a compiler that skipped the work would break it:
# the text without its baseline sweep always, and with ALL_REFUSALS every other break.

file(MAKE_DIRECTORY "${OUT}")

# check(PROGRAM FILE OUT_VAR): sets OUT_VAR to what CHECK says of the text FILE of
# PROGRAM, or to "" when it passes.
function(check program file out)
  execute_process(COMMAND "${CHECK}" ${program} "${file}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE said ERROR_VARIABLE err)
  if(status EQUAL 0)
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "${said}${err}" PARENT_SCOPE)
    if("${said}${err}" STREQUAL "")
      set(${out} "status ${status}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# refuses(PROGRAM TEXT WHAT EXPECTED): CHECK must fail on TEXT, PROGRAM's text broken so
# that it lacks WHAT, saying EXPECTED.
function(refuses program text what expected)
  file(WRITE "${OUT}/${program}-broken.txt" "${text}")
  check(${program} "${OUT}/${program}-broken.txt" said)
  if(NOT said MATCHES "${expected}")
    message(FATAL_ERROR "the check accepts ${program} with ${what}: '${said}'")
  endif()
endfunction()

# without(PROGRAM TEXT MNEMONICS WHAT): refuses() for TEXT with every instruction whose
# mnemonic the regular expression MNEMONICS matches whole made a nop.
function(without program text mnemonics what)
  string(REGEX REPLACE "\t(${mnemonics})([ \t\n])" "\tnop\\2" cut "${text}")
  refuses(${program} "${cut}" "no ${what}" "fewer than|holds the")
endfunction()

foreach(path "${CHAINFULL}" "${CHAINMIX}")
  get_filename_component(program "${path}" NAME)
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn -C "${path}"
                  OUTPUT_FILE "${OUT}/${program}.txt" COMMAND_ERROR_IS_FATAL ANY)
  check(${program} "${OUT}/${program}.txt" said)
  if(said)
    message(FATAL_ERROR "${said}")
  endif()
  file(READ "${OUT}/${program}.txt" text)
  # The baseline sweep and the parts split off it (" [clone ...]") renamed.
  string(REPLACE "<chain::ones_base(long, long, long)" "<gone" gone "${text}")
  string(REPLACE "<chain::powers_base(long, long, long)" "<gone" gone "${gone}")
  refuses(${program} "${gone}" "no baseline sweep" "_base\\(long, long, long\\) is missing")
  if(NOT ALL_REFUSALS)
    continue()
  endif()
  refuses(${program} "${text}\n  1000:\tpopcnt %rax,%rax\n" "a popcount instruction"
          "popcount")
  without(${program} "${text}" "v?pand[dq]?" "vector masks")
  without(${program} "${text}" "and[lq]?" "scalar masks")
  without(${program} "${text}" "je" "jumps on a zero sum")
  if(program STREQUAL "chainfull")
    without(${program} "${text}" "v?pminud|v?pmaxud|v?pcmpgtd|vpcmpn?l[et]ud"
            "reductions of lane additions")
    without(${program} "${text}" "cmp[lq]?" "comparisons")
  else()
    without(${program} "${text}" "vpmuludq" "vector multiplications")
    without(${program} "${text}" "vpminud" "reductions of 64-bit lanes")
  endif()
endforeach()
