# Reading a compiler's or linker's options as the tools read them, for the hardening
# that the build adds (hardening.cmake) and for the test that checks it
# (tests/build/hardening.cmake).

# last_choice(FLAGS PATTERN OUT): OUT is the last of the options in FLAGS that matches
# PATTERN, since later ones override earlier ones; empty if none does.
function(last_choice flags pattern out)
  string(REGEX MATCHALL "${pattern}" found "${flags}")
  list(POP_BACK found last)
  set(${out} "${last}" PARENT_SCOPE)
endfunction()

# fortify_choice(FLAGS OUT): OUT is the last definition or removal of _FORTIFY_SOURCE in
# FLAGS, in every form the compilers take: -D_FORTIFY_SOURCE=3, -D _FORTIFY_SOURCE=3,
# -U_FORTIFY_SOURCE, and the same passed to the preprocessor in a -Wp, list, such as
# -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3. Empty if FLAGS name no _FORTIFY_SOURCE.
function(fortify_choice flags out)
  last_choice("${flags}" "(^|[ ,])-[DU] ?_FORTIFY_SOURCE(=[0-9]*)?" choice)
  string(REGEX REPLACE "^[ ,]" "" choice "${choice}")
  set(${out} "${choice}" PARENT_SCOPE)
endfunction()

# fortifies(CHOICE OUT): OUT is ON if CHOICE, from fortify_choice(), defines
# _FORTIFY_SOURCE to a level of 1 or more, which turns on the checked functions.
function(fortifies choice out)
  set(${out} OFF PARENT_SCOPE)
  if(choice MATCHES "^-D ?_FORTIFY_SOURCE(=0*[1-9][0-9]*)?$")
    set(${out} ON PARENT_SCOPE)
  endif()
endfunction()

# link_choice(FLAGS FEATURE OUT): for FEATURE relro or now, OUT is ON if the last of the
# linker options in FLAGS that choose it turns it on (-Wl,-z,relro, -Wl,-z,now, also
# with -zrelro or "-z relro"), OFF if it turns it off (norelro, lazy), empty if none does.
function(link_choice flags feature out)
  if(feature STREQUAL "relro")
    last_choice("${flags}" "-z[, ]?(no)?relro" choice)
    set(on "^-z[, ]?relro$")
  else()
    last_choice("${flags}" "-z[, ]?(now|lazy)" choice)
    set(on "now$")
  endif()
  if(NOT choice)
    set(${out} "" PARENT_SCOPE)
  elseif(choice MATCHES "${on}")
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()
