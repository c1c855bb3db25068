# Fails unless every manual page in PAGES (chainfull.1, divsplit.1, triprod.1) is clean
# under MANDOC -T lint: no message at all, and status 0.
foreach(page chainfull divsplit triprod)
  execute_process(COMMAND "${MANDOC}" -T lint "${PAGES}/${page}.1"
                  OUTPUT_VARIABLE lint ERROR_VARIABLE lint RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT lint STREQUAL "")
    message(FATAL_ERROR "${page}.1 does not lint clean (status ${status}):\n${lint}")
  endif()
endforeach()
