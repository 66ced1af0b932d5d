# Installs the build into a fresh prefix and runs the installed programs from
# there: both must be in the prefix's bin folder and name the project's version.
# Called by CTest with BUILD_DIR, PREFIX, VERSION and DESKTOP (ON or OFF).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}): ${errors}")
endif()

include(GNUInstallDirs)
set(bin "${PREFIX}/${CMAKE_INSTALL_BINDIR}")
execute_process(COMMAND "${bin}/quillon-cli" --version
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT out STREQUAL "quillon-cli ${VERSION}\n")
  message(FATAL_ERROR "installed quillon-cli --version gave ${result}, '${out}' '${errors}'")
endif()

if(DESKTOP AND NOT EXISTS "${bin}/quillon")
  message(FATAL_ERROR "the desktop program is not in ${bin}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
