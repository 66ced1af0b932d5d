# The man page of a program describes exactly the options its --help lists,
# and names the project's version. Called by CTest with PROGRAM, PAGE (the
# gzip-compressed page) and VERSION.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAM}" --help
  OUTPUT_VARIABLE help RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${result}): ${errors}")
endif()
execute_process(COMMAND gzip -dc "${PAGE}"
  OUTPUT_VARIABLE page RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read ${PAGE} (${result}): ${errors}")
endif()

# --help: "  --name ..." at the start of a line. The page: a tagged
# paragraph ".TP" whose tag is "\fB\-\-name\fR" (an option whose help
# line help2man could not split would come out as another kind of paragraph).
string(REGEX MATCHALL "\n  --[a-z0-9-]+" help_options "\n${help}")
string(REGEX MATCHALL "\n\\.TP\n\\\\fB\\\\-\\\\-([a-z0-9]|\\\\-)+" page_options "\n${page}")
list(TRANSFORM help_options REPLACE "^\n  --" "")
list(TRANSFORM page_options REPLACE "^\n\\.TP\n\\\\fB\\\\-\\\\-" "")
list(TRANSFORM page_options REPLACE "\\\\-" "-")
list(REMOVE_DUPLICATES help_options)
list(REMOVE_DUPLICATES page_options)
list(SORT help_options)
list(SORT page_options)
if(NOT help_options)
  message(FATAL_ERROR "no options in the --help of ${PROGRAM}")
endif()
if(NOT help_options STREQUAL page_options)
  message(FATAL_ERROR "${PAGE} describes the options '${page_options}', "
    "but ${PROGRAM} --help lists '${help_options}'")
endif()

get_filename_component(name "${PROGRAM}" NAME)
if(NOT page MATCHES "\n\\.TH [^\n]*\"${name} ${VERSION}\"")
  message(FATAL_ERROR "${PAGE} does not name ${name} ${VERSION}")
endif()
