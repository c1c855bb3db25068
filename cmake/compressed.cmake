# The manual pages and the changelog, gzipped at build time where CHAIN_COMPRESS_DOCS asks.

if(CHAIN_COMPRESS_DOCS)
  find_program(GZIP gzip)
  if(NOT GZIP)
    message(FATAL_ERROR "The manual pages are installed gzipped, which needs gzip (Debian: "
                        "gzip); -DCHAIN_COMPRESS_DOCS=OFF installs them as they are.")
  endif()
endif()
# compressed(SOURCE OUT): sets OUT to the file installed for SOURCE: SOURCE itself, or
# with CHAIN_COMPRESS_DOCS SOURCE.gz in the build tree, made at build time with gzip -9n
# (cmake/gzip.cmake). A custom target of the caller's directory must depend on it.
function(compressed source out)
  if(NOT CHAIN_COMPRESS_DOCS)
    set(${out} ${source} PARENT_SCOPE)
    return()
  endif()
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP} -DIN=${source} -DOUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake VERBATIM)
  set(${out} ${output} PARENT_SCOPE)
endfunction()
