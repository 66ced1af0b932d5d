# lintian finds no error in the package the deb test built into OUT.
file(GLOB debs "${OUT}/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${OUT}, found ${count}")
endif()
execute_process(COMMAND lintian --fail-on error --tag-display-limit 0 "${debs}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message(STATUS "${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lintian found errors (${result}):\n${output}${errors}")
endif()
