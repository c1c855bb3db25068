# What every target of the project is built with, which each links PRIVATE: the
# standard, the warnings, the sanitizers and the hardening (cmake/hardening.cmake).
# check_options() at the end refuses a target that does not link it.
add_library(chainoptions INTERFACE)
target_compile_features(chainoptions INTERFACE cxx_std_20)
# The warnings are this project's own: a project that adds it as a subdirectory builds it
# with its own.
if(PROJECT_IS_TOP_LEVEL)
  target_compile_options(chainoptions INTERFACE -Wall -Wextra -Wpedantic -Wconversion
                         -Wshadow)
endif()
if(CHAIN_WERROR)
  target_compile_options(chainoptions INTERFACE -Werror)
endif()
# A target whose property CHAIN_UNSANITIZED is true is built without the sanitizers: a
# tool of the suite that reads what the programs are built into and runs none of their code.
if(CHAIN_SANITIZE)
  set(sanitized "$<NOT:$<BOOL:$<TARGET_PROPERTY:CHAIN_UNSANITIZED>>>")
  target_compile_options(chainoptions INTERFACE
    "$<${sanitized}:-fsanitize=address$<COMMA>undefined;-fno-sanitize-recover=all;-fno-omit-frame-pointer>")
  target_link_options(chainoptions INTERFACE
    "$<${sanitized}:-fsanitize=address$<COMMA>undefined;-fno-sanitize-recover=all>")
endif()
include(${PROJECT_SOURCE_DIR}/cmake/optimisation.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/hardening.cmake)

# check_options(DIR): fails unless every target built from this project's sources in DIR
# and below links chainoptions; one that did not would build without the warnings, the
# sanitizers or the hardening, and nothing else would say so.
function(check_options dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source ${target} SOURCE_DIR)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" ours)
    if(ours AND type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT "chainoptions" IN_LIST libraries)
      message(FATAL_ERROR "${target} (${source}) does not link chainoptions")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    check_options(${subdirectory})
  endforeach()
endfunction()
