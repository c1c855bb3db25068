# Checks the machine code of the built sweeps, as OBJDUMP disassembles them from the
# programs CHAINFULL and CHAINMIX: each of the baseline and the AVX2 sweep must hold the
# bit counting of its one layout (a shift right of 16-bit chunks, a mask and an
# addition of byte lanes, one per 8-bit piece), and neither program may hold a popcount
# instruction. A compiler that found the counts unused and dropped them, as at
# chainfull's last level where no term reads them, leaves no shift behind.

# The instructions of function in the disassembly text, one mnemonic a line.
function(mnemonics text function out)
  string(FIND "${text}" "<${function}>:\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "no function ${function} in the disassembly")
  endif()
  string(SUBSTRING "${text}" ${start} -1 body)
  string(FIND "${body}" "\n\n" end)
  string(SUBSTRING "${body}" 0 ${end} body)
  string(REGEX REPLACE "[^\n]*:[ \t]+([a-z0-9]+)[^\n]*" "\\1" body "${body}")
  set(${out} "${body}" PARENT_SCOPE)
endfunction()


function(check_program path sweep)
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn -C "${path}"
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  if(text MATCHES "\tpopcnt")
    message(FATAL_ERROR "${path} holds a popcount instruction")
  endif()
  foreach(isa base avx2)
    set(function "chain::${sweep}_${isa}(long, long, long)")
    mnemonics("${text}" "${function}" code)
    foreach(instruction psrlw pand paddb)
      if(NOT "\n${code}\n" MATCHES "\nv?${instruction}\n")
        message(FATAL_ERROR "${function} in ${path} has no ${instruction}: it does not "
                            "count the bits of the values' pieces in byte lanes")
      endif()
    endforeach()
  endforeach()
endfunction()

check_program("${CHAINFULL}" ones)
check_program("${CHAINMIX}" powers)
