# Builds the Debian package of the build into OUT and checks it as a packager
# would before handing it on: its control fields, and that the programs it
# holds run once unpacked. Called by CTest with BUILD_DIR, OUT and VERSION.
# The package stays in OUT for the lintian test.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
# The maintainer is the packager's to name; a test names one of its own.
execute_process(COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${OUT}"
    -D "CPACK_DEBIAN_PACKAGE_MAINTAINER=Package Test <package-test@example.org>"
  WORKING_DIRECTORY "${BUILD_DIR}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(GLOB debs "${OUT}/*.deb")
list(LENGTH debs count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack gave ${result} and ${count} packages: ${output} ${errors}")
endif()

function(field name expected_regex)
  execute_process(COMMAND dpkg-deb --field "${debs}" ${name} OUTPUT_VARIABLE value
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT value MATCHES "${expected_regex}")
    message(FATAL_ERROR "field ${name} of ${debs} is '${value}'")
  endif()
endfunction()
field(Package "^quillon$")
field(Version "^${VERSION}$")
field(Section "^science$")
field(Maintainer "^Package Test <package-test@example.org>$")
# dpkg-shlibdeps found what the programs link.
field(Depends "(^|, )libc6 \\(>= [0-9.]+\\)")

set(root "${OUT}/root")
execute_process(COMMAND dpkg-deb -x "${debs}" "${root}" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed (${result}): ${errors}")
endif()
execute_process(COMMAND "${root}/usr/bin/quillon-cli" --version
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT out STREQUAL "quillon-cli ${VERSION}\n")
  message(FATAL_ERROR "the packaged quillon-cli --version gave ${result}, '${out}' '${errors}'")
endif()
foreach(file usr/share/doc/quillon/copyright usr/share/doc/quillon/changelog.gz
    usr/share/man/man1/quillon-cli.1.gz)
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "${file} is not in the package")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")
