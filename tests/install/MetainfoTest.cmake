# The AppStream metadata passes appstreamcli's checks as built and with every
# optional address given, and names the project's release.
# Called by CTest with TEMPLATE, BUILT, APP_ID, VERSION, RELEASE_DATE and OUT.
function(validate file)
  execute_process(COMMAND appstreamcli validate --no-net "${file}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate ${file} failed (${result}):\n${output}${errors}")
  endif()
endfunction()

validate("${BUILT}")
file(READ "${BUILT}" built)
if(NOT built MATCHES "<release version=\"${VERSION}\" date=\"${RELEASE_DATE}\"/>")
  message(FATAL_ERROR "${BUILT} does not name the release ${VERSION} of ${RELEASE_DATE}")
endif()

get_filename_component(packaging "${TEMPLATE}" DIRECTORY)
include("${packaging}/MetainfoLinks.cmake")
quillon_metainfo_links(QUILLON_METAINFO_LINKS "https://www.example.org/quillon"
  "https://www.example.org/quillon/main-window.png")
set(QUILLON_APP_ID "${APP_ID}")
set(PROJECT_VERSION "${VERSION}")
set(QUILLON_RELEASE_DATE_ISO "${RELEASE_DATE}")
file(MAKE_DIRECTORY "${OUT}")
configure_file("${TEMPLATE}" "${OUT}/${APP_ID}.metainfo.xml" @ONLY)
validate("${OUT}/${APP_ID}.metainfo.xml")
