# The optimisation barriers of the walk (docs/barriers.md), each made empty, and each
# call of one dropped, in a fault of its own.
# barrier(NAME COMPILERS PROGRAM FILE OLD NEW EXPECTED) names the fault barrier-NAME: it
# builds PROGRAM from a copy of the sources whose FILE has its one OLD made NEW, and the
# machine code check must refuse it, saying EXPECTED (a regular expression). COMPILERS
# are those (CMAKE_CXX_COMPILER_ID) that build less work without the barrier, with
# which the fault is run.
set(barriers "")
# The units that hold the functions whose code the check reads, for each program: with
# Ninja a fault recompiles only these, so one whose change reaches none of them leaves
# the program as it was, which the check passes, and the fault's test fails.
set(barrier_chainfull_units chain/ones.cpp chain/full.cpp)
set(barrier_chainmix_units chain/powers.cpp chain/mixed.cpp)
macro(barrier name compilers program file old new expected)
  list(APPEND barriers ${name})
  set(barrier_${name}_compilers "${compilers}")
  set(barrier_${name}_program "${program}")
  set(barrier_${name}_file "${file}")
  set(barrier_${name}_old "${old}")
  set(barrier_${name}_new "${new}")
  set(barrier_${name}_expected "${expected}")
endmacro()

# keep(): chainfull's last level reads no count, so the counts go unless kept.
barrier(keep "GNU;Clang" chainfull chain/barriers.hpp
  [[void keep(const V& v) {
  asm volatile("" : : "r"(&v) : "memory");
]] [[void keep(const V& v) {
]]
  "ones_(base|avx2|avx512).* has no loop whose turn holds")
barrier(keep-call "GNU;Clang" chainfull chain/lanes.hpp
  [[  keep(counts);
]] ""
  "ones_(base|avx2|avx512).* has no loop whose turn holds")
# unknown_lanes(): the chunks above the lowest, or the terms, the same in every lane.
barrier(lanes-register "GNU;Clang" chainfull chain/barriers.hpp
  [[    asm volatile("" : "+x"(v));
]] ""
  "sweep_but_last.* has no loop whose turn holds the [1-4] chunks")
barrier(lanes-memory "GNU" chainmix chain/barriers.hpp
  [[#endif
  asm volatile("" : : "r"(&v) : "memory");
]] [[#endif
]]
  "powers_avx2.* has no loop whose turn holds the [2-4] chunks")
barrier(lanes-call-count "GNU;Clang" chainfull chain/bits.hpp
  [[      unknown_lanes(v[r]);
]] ""
  "sweep_but_last.* has no loop whose turn holds the [1-4] chunks")
barrier(lanes-call-terms "GNU" chainfull chain/lanes.hpp
  [[    unknown_lanes(one);
]] ""
  "ones_(base|avx2|avx512).* has no loop whose turn holds")
# unknown(): the values of a small level, and their counts, known when compiling.
barrier(unknown "GNU;Clang" chainfull chain/barriers.hpp
  [[  asm volatile("" : "+r"(v));
]] ""
  "walk_loops.* fewer than the [0-9]+ of the masks of the count of the levels of a = 1")
barrier(unknown-fields "GNU;Clang" chainfull chain/bits.hpp
  [[unknown(level_fields(A))]] [[level_fields(A)]]
  "walk_loops.* fewer than the [0-9]+ of the masks of the count of the levels of a = 1")
barrier(unknown-level "GNU;Clang" chainfull chain/levels.hpp
  [[return unknown(count_fields<A>());]] [[return count_fields<A>();]]
  "walk_loops.* fewer than the [0-9]+ of the masks of the count of the levels of a = 1")
# one_after(): chainfull's term of 1 reads the count it does not depend on.
barrier(one-after "GNU;Clang" chainfull chain/barriers.hpp
  [[  asm volatile("" : "+r"(t) : "r"(c));
]] ""
  "last_level_out_of_line.* fewer than the 10 of the masks of the counts of a = 1 .. 4")
barrier(one-after-call "GNU;Clang" chainfull chain/full.cpp
  [[return one_after(static_cast<std::int64_t>(c));]]
  [[return static_cast<std::int64_t>(c) * 0 + 1;]]
  "last_level_out_of_line.* fewer than the 10 of the masks of the counts of a = 1 .. 4")
# ones_after(): the terms of chainfull's small last levels in lanes read the counts.
barrier(ones-after "GNU;Clang" chainfull chain/barriers.hpp
  [[  asm volatile("" : "+x"(v) : "r"(n));
]] ""
  "last_level_out_of_line.* fewer than the 10 of the")
barrier(ones-after-call "GNU;Clang" chainfull chain/lanes.hpp
  [[    ones_after(one, n);
]] ""
  "last_level_out_of_line.* fewer than the 10 of the")
# unknown_zmm(): the squares of 2, the products' start and the small levels' values,
# known when compiling.
barrier(zmm "GNU;Clang" chainmix chain/barriers.hpp
  [[  asm volatile("" : "+v"(v));
]] ""
  "powers_in_lanes<1, 3>.* has no loop whose turn holds the group")
barrier(zmm-square "GNU;Clang" chainmix chain/power_lanes.hpp
  [[unknown_zmm(splat(montgomery_form(2)))]] [[splat(montgomery_form(2))]]
  "powers_in_lanes<1, 3>.* has no loop whose turn holds the group")
barrier(zmm-product "Clang" chainmix chain/power_lanes.hpp
  [[unknown_zmm(splat(1))]] [[splat(1)]]
  "powers_in_lanes<1, 3>.* has no loop whose turn holds the group")
barrier(zmm-values "GNU;Clang" chainmix chain/powers.cpp
  [[unknown_zmm(__m512i{0, 1, 2, 3, 4, 5, 6, 7} + r * zmm_lanes)]]
  [[(__m512i{0, 1, 2, 3, 4, 5, 6, 7} + r * zmm_lanes)]]
  "small_level_in_lanes<3>.* has no path whose turn holds")
