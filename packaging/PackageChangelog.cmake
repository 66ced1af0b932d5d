# Run by cpack after it staged the files and before it packs them: a Debian
# package carries its change log, which names the maintainer the packager
# gave, so it is written here rather than installed.
set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_QUILLON_DOC_DIR}")
if(NOT IS_DIRECTORY "${doc}")
  message(FATAL_ERROR "the staged documents are missing: ${doc}")
endif()
execute_process(COMMAND date -u -R -d "${CPACK_QUILLON_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the release date '${CPACK_QUILLON_RELEASE_DATE}'")
endif()
file(WRITE "${doc}/changelog" "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Quillon ${CPACK_PACKAGE_VERSION}, packaged from its sources.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
execute_process(COMMAND gzip -9 -n -f "${doc}/changelog" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip ${doc}/changelog failed")
endif()
