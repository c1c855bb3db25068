# Checks the machine code of the walks, as OBJDUMP disassembles them from the programs
# CHAINFULL and CHAINMIX. Neither program may hold a popcount instruction. Every bit of
# every value is tested by a mask instruction of its own, and each function that counts
# must hold at least the masks of one full count of every layout it is built for (more
# where the compilers keep several copies of a block's count): a compiler that took the
# lanes of a block for equal and counted a chunk once for them all, or found a count
# unused and dropped it, or counted a small level when compiling, leaves fewer. The
# tiny last levels of chainfull must hold the reduction of every addition of a term, which
# a compiler that knew the terms would fold into one sum, and the powers of AVX-512's whole
# levels of a = 4 all their multiplications. Each
# minimum lies between what g++ 12 and clang 14 build and what they build with any one
# barrier of the walk made empty. Once they pass, the checks are run on broken inputs
# made from the same text, which each must refuse.

# The mnemonics of function in the disassembly text, one a line, or "" if it is absent.
function(mnemonics text function out)
  string(FIND "${text}" "<${function}>:\n" start)
  if(start EQUAL -1)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" ${start} -1 body)
  string(FIND "${body}" "\n\n" end)
  string(SUBSTRING "${body}" 0 ${end} body)
  string(REGEX REPLACE "[^\n]*:[ \t]+([a-z0-9]+)[^\n]*" "\\1" body "${body}")
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

# How many of the instructions of the function, and of the parts that the compiler split
# off it as clones ("function [clone .part.0]"), that the regular expression `pattern`
# matches whole.
function(count_of text function pattern out)
  mnemonics("${text}" "${function}" code)
  string(FIND "${text}" "<${function} [clone " at)
  while(NOT at EQUAL -1)
    string(SUBSTRING "${text}" ${at} -1 text)
    string(REGEX MATCH "^<([^\n]*)>:\n" label "${text}")
    mnemonics("${text}" "${CMAKE_MATCH_1}" part)
    string(APPEND code "\n${part}")
    string(SUBSTRING "${text}" 1 -1 text)
    string(FIND "${text}" "<${function} [clone " at)
  endwhile()
  string(REGEX REPLACE "\n" ";" lines "${code}")
  set(n 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^(${pattern})$")
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# Sets `error` in the caller to what is wrong with the disassembly text of `program`, or
# to "" when nothing is: the minimum of each check is the number of mask instructions
# that one full count needs.
function(check text program error)
  set(${error} "" PARENT_SCOPE)
  if(text MATCHES "\tpopcnt")
    set(${error} "${program} holds a popcount instruction" PARENT_SCOPE)
    return()
  endif()
  # The b of the walk's last level, a template argument of the walk's functions.
  set(last_b 2)
  if(program MATCHES "chainfull")
    set(last_b 1)
  endif()
  # function; instructions counted; minimum; what it counts.
  set(checks
    "long chain::sweep_level_but_last<&(long chain::walked<&chain::(anonymous namespace)::last_level, ${last_b}l>(long, long))>(long, long)|v?pand|320|the upper levels, 16-bit chunks of 2 vectors, two counts of every number of chunks (2 x 2 x 8 x (1 + 2 + 3 + 4))"
    "long chain::walk_above<&chain::(anonymous namespace)::last_level, ${last_b}l>(long, long)|and[lq]?|20|the small upper levels side by side and their last values (two masks for each of their 1 + 2 + 3 + 4 bits)")
  if(program MATCHES "chainfull")
    list(APPEND checks
      "chain::ones_base(long, long, long)|v?pand[dq]?|288|one count of every number of 8-bit pieces (8 x (1 + ... + 8))"
      "chain::ones_avx2(long, long, long)|v?pand[dq]?|288|the same in AVX2 vectors"
      "chain::ones_avx512(long, long, long)|v?pand[dq]?|288|the same in AVX-512 vectors"
      "long chain::last_level_apart<&chain::(anonymous namespace)::last_level>(long)|and[lq]?|10|the tiny last levels side by side (a mask for each of their 1 + 2 + 3 + 4 bits)"
      "long chain::last_level_apart<&chain::(anonymous namespace)::last_level>(long)|cmp[lq]?|12|the reductions of the tiny last levels' additions of their terms, 1 + 3 + 7 and one at least for the 15 of a = 4, which may be a loop")
  else()
    list(APPEND checks
      "chain::powers_base(long, long, long)|v?pand|480|16-bit chunks of 2 vectors, three counts of every number of chunks"
      "chain::powers_avx2(long, long, long)|v?pand|240|16-bit chunks of 1 vector, three counts of every number of chunks"
      "long chain::(anonymous namespace)::powers_in_lanes<2, 6>(long, long, long)|v?pand[dq]?|32|the AVX-512 powers' two blocks of 2 chunks, 2 x 8 x 2"
      "long chain::(anonymous namespace)::powers_in_lanes<3, 6>(long, long, long)|v?pand[dq]?|48|the same for 3 chunks"
      "long chain::(anonymous namespace)::powers_in_lanes<4, 6>(long, long, long)|v?pand[dq]?|64|the same for 4 chunks"
      "long chain::(anonymous namespace)::small_level_in_lanes<3>()|v?pand[dq]?|3|the AVX-512 powers' whole level of a = 3, a mask for each of its 3 bits"
      "long chain::(anonymous namespace)::small_level_in_lanes<4>()|v?pand[dq]?|8|the same for a = 4 in 2 vectors"
      "long chain::(anonymous namespace)::small_level_in_lanes<4>()|vpmuludq|30|the 2 squares and 3 products of each of its 2 vectors of powers, 3 multiplications each (fewer where the squares of the base were found when compiling or shared between the vectors)"
      "long chain::(anonymous namespace)::small_level_in_lanes<5>()|v?pand[dq]?|20|the same for a = 5 in 4 vectors"
      "long chain::(anonymous namespace)::small_level_in_lanes<5>()|vpmuludq|60|the same for the 4 vectors of a = 5"
      "long chain::last_level_apart<&chain::(anonymous namespace)::last_level>(long)|and[lq]?|10|the tiny last levels side by side (a mask for each of their 1 + 2 + 3 + 4 bits)")
  endif()
  foreach(entry IN LISTS checks)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 function)
    list(GET fields 1 pattern)
    list(GET fields 2 minimum)
    list(GET fields 3 what)
    count_of("${text}" "${function}" "${pattern}" n)
    # A compiler may build the walk of levels apart from walk_above().
    if(function MATCHES "^long chain::walk_above<")
      string(REGEX MATCHALL "<long chain::walk(_at)?<&\\(long chain::walked<&chain::\\(anonymous namespace\\)::last_level, [12]l>\\(long, long\\)\\), [12]l, [^\n]*>:\n" walks "${text}")
      foreach(walk IN LISTS walks)
        string(REGEX REPLACE "^<(.*)>:\n$" "\\1" walk "${walk}")
        if(NOT walk MATCHES "cold")
          count_of("${text}" "${walk}" "${pattern}" more)
          math(EXPR n "${n} + ${more}")
        endif()
      endforeach()
    endif()
    if(n LESS minimum)
      set(${error} "${function} in ${program} has ${n} instructions '${pattern}', fewer \
than the ${minimum} of ${what}: some bits are not tested value by value" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The checks must refuse broken inputs: a popcount instruction, a function that is
# missing, and counts with their vector masks, or their scalar ones, taken out.
# The checks must refuse the text with every instruction whose mnemonic the regular
# expression `mnemonics` matches whole replaced by a nop: a program without `what`.
function(refuses_without text program mnemonics what)
  string(REGEX REPLACE "\t(${mnemonics})([ \t])" "\tnop\\2" cut "${text}")
  check("${cut}" ${program} error)
  if(NOT error MATCHES "fewer than")
    message(FATAL_ERROR "the checks accept ${program} with no ${what}")
  endif()
endfunction()

function(refuses text program)
  check("${text}\n  1000:\tpopcnt %rax,%rax\n" ${program} error)
  if(NOT error MATCHES "popcount")
    message(FATAL_ERROR "the popcount check accepts a popcnt in ${program}")
  endif()
  string(REPLACE "<chain::ones_base(long, long, long)>:" "<gone>:" gone "${text}")
  string(REPLACE "<chain::powers_base(long, long, long)>:" "<gone>:" gone "${gone}")
  check("${gone}" ${program} error)
  if(NOT error MATCHES "_base")
    message(FATAL_ERROR "the checks accept ${program} without its baseline sweep")
  endif()
  refuses_without("${text}" ${program} "v?pand[dq]?" "vector masks")
  refuses_without("${text}" ${program} "and[lq]?" "scalar masks")
  if(program MATCHES "chainfull")
    refuses_without("${text}" ${program} "cmp[lq]?" "comparisons")
  else()
    refuses_without("${text}" ${program} "vpmuludq" "vector multiplications")
  endif()
endfunction()

foreach(program "${CHAINFULL}" "${CHAINMIX}")
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn -C "${program}"
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  # LLVM's objdump names a template argument &(chain::(anonymous namespace)::last_level(
  # long)), GNU's &chain::(anonymous namespace)::last_level.
  string(REPLACE "&(chain::(anonymous namespace)::last_level(long))"
                 "&chain::(anonymous namespace)::last_level" text "${text}")
  check("${text}" "${program}" error)
  if(error)
    message(FATAL_ERROR "${error}")
  endif()
  refuses("${text}" "${program}")
endforeach()
