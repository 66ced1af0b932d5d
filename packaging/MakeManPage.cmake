# Writes the gzip-compressed man page of PROGRAM from its --help and
# --version with help2man, adding the sections of INCLUDE. Called at build
# time with HELP2MAN, GZIP, PROGRAM, NAME, DESCRIPTION, INCLUDE, RELEASE_DATE
# (yyyy-mm-dd) and OUTPUT.

# help2man dates the page by SOURCE_DATE_EPOCH: the release date, not the
# day of the build.
execute_process(COMMAND date -u -d "${RELEASE_DATE}" +%s
  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the release date '${RELEASE_DATE}'")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
# The desktop program answers --help without a display.
set(ENV{QT_QPA_PLATFORM} offscreen)
# Help texts are read as written, whatever the builder's language.
set(ENV{LC_ALL} C.UTF-8)

get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
set(page "${folder}/${NAME}.1")
# A program that started instead of answering would hold the build forever.
execute_process(COMMAND "${HELP2MAN}" --no-info --section=1 "--name=${DESCRIPTION}"
    "--include=${INCLUDE}" "--output=${page}" "${PROGRAM}"
  RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM} failed (${result}): ${errors}")
endif()
# gzip -n leaves the name and time out, so the same page gives the same file.
execute_process(COMMAND "${GZIP}" -9 -n -f "${page}" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip ${page} failed (${result}): ${errors}")
endif()
