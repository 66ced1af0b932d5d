# The AppStream metadata passes appstreamcli's checks as built and with every
# optional address given, names the project's licences and its releases as
# the change log has them.
# Called by CTest with TEMPLATE, BUILT, APP_ID, VERSION, CHANGELOG and OUT.
function(validate file)
  execute_process(COMMAND appstreamcli validate --no-net "${file}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate ${file} failed (${result}):\n${output}${errors}")
  endif()
endfunction()

validate("${BUILT}")
file(READ "${BUILT}" built)
execute_process(COMMAND dpkg-parsechangelog -l "${CHANGELOG}" -S Date OUTPUT_VARIABLE date
  OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND date -u -d "${date}" +%Y-%m-%d OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(expected "<release version=\"${VERSION}\" date=\"${date}\">" "<li>[^<]+</li>"
    "<project_license>GPL-3.0-or-later</project_license>" "<metadata_license>CC0-1.0</metadata_license>"
    "<developer_name>[^<]+</developer_name>")
  if(NOT built MATCHES "${expected}")
    message(FATAL_ERROR "${BUILT} lacks ${expected}")
  endif()
endforeach()

get_filename_component(packaging "${TEMPLATE}" DIRECTORY)
include("${packaging}/MetainfoLinks.cmake")
quillon_metainfo_links(QUILLON_METAINFO_LINKS "https://www.example.org/quillon"
  "https://www.example.org/quillon/main-window.png")
set(QUILLON_APP_ID "${APP_ID}")
set(PROJECT_VERSION "${VERSION}")
include("${packaging}/MetainfoReleases.cmake")
quillon_metainfo_releases(QUILLON_METAINFO_RELEASES "${CHANGELOG}")
file(MAKE_DIRECTORY "${OUT}")
configure_file("${TEMPLATE}" "${OUT}/${APP_ID}.metainfo.xml" @ONLY)
validate("${OUT}/${APP_ID}.metainfo.xml")
