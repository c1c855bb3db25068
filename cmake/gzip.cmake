# cmake -DGZIP=TOOL -DIN=FILE -DOUT=FILE -P gzip.cmake: writes IN compressed to OUT with
# gzip -9n, as Debian compresses manual pages and changelogs: -n keeps the name and the
# time out of the header, so the bytes depend on the text alone.
execute_process(COMMAND "${GZIP}" -9n -c "${IN}" OUTPUT_FILE "${OUT}" COMMAND_ERROR_IS_FATAL ANY)
